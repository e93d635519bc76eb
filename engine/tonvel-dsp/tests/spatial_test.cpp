// Stereo width, auto-pan and tremolo.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effect_registry_support.hpp"
#include "tonvel_dsp/effects/spatial/autopan.hpp"
#include "tonvel_dsp/effects/spatial/stereo_width.hpp"
#include "tonvel_dsp/effects/spatial/tremolo.hpp"

namespace tonvel_dsp::effects::spatial {
namespace {

using testing::noise;
using testing::prepared;
using testing::run;
using testing::sine;

// Sample rate the sample counts below are worked out from; for example kRate / 4800 is a 10 Hz
// rate, which gives one LFO cycle every 4800 samples.
constexpr float kRate = 48000.0f;

// Each table row checks one effect's descriptor: its identity strings, its parameter and preset
// names in order, and a default mix of 1.
TEST(SpatialDescriptors, NamesParametersAndPresets) {
  struct Case {
    EffectDesc d;
    const char* kind;
    const char* title;
    const char* category;
    std::vector<std::string> params;
    std::vector<std::string> presets;
  };
  const Case cases[] = {
      {StereoWidth::desc(), "stereo_width", "Stereo Width", "stereo", {"width", "mono_below"},
       {"mono", "wide"}},
      {AutoPan::desc(), "autopan", "Auto Pan", "modulation", {"rate", "depth", "shape"},
       {"slow_drift"}},
      {Tremolo::desc(), "tremolo", "Tremolo", "modulation",
       {"rate", "depth", "stereo_phase", "shape"}, {"vintage", "helicopter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.d.kind, c.kind);
    EXPECT_EQ(c.d.title, c.title);
    EXPECT_EQ(c.d.category, c.category);
    EXPECT_EQ(c.d.default_mix, 1.0);
    // ASSERT rather than EXPECT, so a descriptor with fewer entries ends the case before the index
    // loop reads past its end.
    ASSERT_EQ(c.d.params.size(), c.params.size());
    for (size_t i = 0; i < c.params.size(); ++i) EXPECT_EQ(c.d.params[i].name, c.params[i]);
    ASSERT_EQ(c.d.presets.size(), c.presets.size());
    for (size_t i = 0; i < c.presets.size(); ++i) EXPECT_EQ(c.d.presets[i].name, c.presets[i]);
  }
  // Index 2 of AutoPan and index 3 of Tremolo are both "shape" in the table above, so these lines
  // check the listed choices of that parameter.
  EXPECT_EQ(AutoPan::desc().params[2].choices, (std::vector<std::string>{"sine", "triangle"}));
  EXPECT_EQ(Tremolo::desc().params[3].choices,
            (std::vector<std::string>{"sine", "triangle", "square"}));
  EXPECT_EQ(StereoWidth::desc().doc,
            "Scales the side (L - R) signal: 0 is mono, 1 leaves the image unchanged, 2 doubles "
            "the side level. `mono_below` removes side content under a frequency.");
  // Preset 1 is "helicopter"; its values name only the parameters it sets, in this order.
  EXPECT_EQ(Tremolo::desc().presets[1].values,
            (std::vector<std::pair<std::string, double>>{{"rate", 9}, {"depth", 1}}));
}

// ---- stereo width -----------------------------------------------------------

TEST(StereoWidth, WidthScalesTheSideSignal) {
  struct Case {
    float width;
    float side_gain;
  };
  // Pairs each width with its expected side gain, e.g. width 0.5 with l = 0.8, r = 0.2 gives mid
  // 0.5 and side 0.3 · 0.5 = 0.15, so l = 0.65, r = 0.35.
  const Case cases[] = {{1.0f, 1.0f}, {0.0f, 0.0f}, {2.0f, 2.0f}, {0.5f, 0.5f}};
  for (const Case& c : cases) {
    auto fx = prepared("stereo_width");
    fx->set_param(0, c.width);
    fx->reset();  // jump to the target
    const std::vector<float> in_l = noise(2000, 51), in_r = noise(2000, 52);
    std::vector<float> l = in_l, r = in_r;
    run(*fx, l, r);
    for (size_t i = 0; i < l.size(); ++i) {
      // The 0.5 scaling makes mid + side give back L and mid − side give back R at width 1.
      const float mid = (in_l[i] + in_r[i]) * 0.5f;
      const float side = (in_l[i] - in_r[i]) * 0.5f * c.side_gain;
      ASSERT_NEAR(l[i], mid + side, 1e-6f) << c.width << " " << i;
      ASSERT_NEAR(r[i], mid - side, 1e-6f) << c.width << " " << i;
    }
  }
}

TEST(StereoWidth, MonoBelowRemovesLowSideContentAndKeepsTheMid) {
  auto fx = prepared("stereo_width");
  // Parameter 1 is mono_below in Hz.
  fx->set_param(1, 120.0f);
  const size_t n = 48000;
  // Side: 20 Hz; mid: 1000 Hz.
  const std::vector<float> side = sine(n, 20.0, kRate, 0.5f);
  const std::vector<float> mid = sine(n, 1000.0, kRate, 0.3f);
  // Built so that (l + r) / 2 is the 1000 Hz mid and (l − r) / 2 is the 20 Hz side.
  std::vector<float> l(n), r(n);
  for (size_t i = 0; i < n; ++i) {
    l[i] = mid[i] + side[i];
    r[i] = mid[i] - side[i];
  }
  run(*fx, l, r);
  float worst_side = 0.0f, worst_mid = 0.0f;
  // Only the second half is measured, which leaves out the filter's start-up.
  for (size_t i = n / 2; i < n; ++i) {
    worst_side = std::fmax(worst_side, std::fabs((l[i] - r[i]) * 0.5f));
    worst_mid = std::fmax(worst_mid, std::fabs((l[i] + r[i]) * 0.5f - mid[i]));
  }
  // A one-pole high-pass at 120 Hz passes about 20/120 of a 20 Hz side.
  EXPECT_LT(worst_side, 0.5f * 0.17f);
  // The mid must come through untouched to float precision, which shows the filter acts on the
  // side only.
  EXPECT_LT(worst_mid, 1e-6f);
  // Below 1 Hz the filter is off: the side passes unchanged.
  auto off = prepared("stereo_width");
  // 0.5 Hz lies below the 1 Hz threshold, so no filtering is expected.
  off->set_param(1, 0.5f);
  std::vector<float> l2 = noise(1000, 53), r2 = noise(1000, 54), l0 = l2, r0 = r2;
  run(*off, l2, r2);
  for (size_t i = 0; i < l2.size(); ++i) ASSERT_NEAR(l2[i], l0[i], 1e-6f) << i;
}

TEST(StereoWidth, WidthChangesGlideOverTenMilliseconds) {
  auto fx = prepared("stereo_width");
  fx->set_param(0, 0.0f);  // glides from 1 to 0
  // A pure side signal shows the current width directly.
  std::vector<float> l(1440, 1.0f), r(1440, -1.0f);
  run(*fx, l, r);
  EXPECT_GT(l[0], 0.99f);
  // 10 ms at 48 kHz is 480 samples, and e^−1 ≈ 0.368.
  EXPECT_NEAR(l[479], std::exp(-1.0f), 1e-3f);  // one time constant
  // 1440 samples is three time constants: e^−3 ≈ 0.0498, just under 0.05.
  EXPECT_LT(l[1439], 0.05f);
  // Strictly decreasing: the glide neither overshoots nor stalls.
  for (size_t i = 1; i < l.size(); ++i) EXPECT_LT(l[i], l[i - 1]);
}

// ---- auto-pan -----------------------------------------------------------------

TEST(AutoPan, ZeroDepthLeavesTheSignalUnchanged) {
  auto fx = prepared("autopan");
  // Parameter 1 is depth.
  fx->set_param(1, 0.0f);
  std::vector<float> l = noise(4000, 55), r = noise(4000, 56), l0 = l, r0 = r;
  run(*fx, l, r);
  for (size_t i = 0; i < l.size(); ++i) {
    ASSERT_NEAR(l[i], l0[i], 1e-6f) << i;
    ASSERT_NEAR(r[i], r0[i], 1e-6f) << i;
  }
}

TEST(AutoPan, SineCyclePassesCentreRightCentreLeft) {
  auto fx = prepared("autopan");
  fx->set_param(0, kRate / 4800.0f);  // one cycle in 4800 samples
  fx->reset();
  // Equal constant inputs of 1 make each output the pan gain itself.
  std::vector<float> l(4800, 1.0f), r(4800, 1.0f);
  run(*fx, l, r);
  const float root2 = std::sqrt(2.0f);
  struct Point {
    size_t at;
    float left;
    float right;
  };
  // Centre gives 1 on both sides and a full pan gives √2 on one side and 0 on the other, so l² +
  // r² stays 2. A quarter cycle (1200 samples) is the sine's full right swing.
  const Point points[] = {{0, 1.0f, 1.0f}, {1200, 0.0f, root2}, {2400, 1.0f, 1.0f},
                          {3600, root2, 0.0f}};
  for (const Point& p : points) {
    EXPECT_NEAR(l[p.at], p.left, 1e-3f) << p.at;
    EXPECT_NEAR(r[p.at], p.right, 1e-3f) << p.at;
  }
  // Constant power all the way.
  for (size_t i = 0; i < l.size(); ++i) ASSERT_NEAR(l[i] * l[i] + r[i] * r[i], 2.0f, 1e-4f) << i;
}

TEST(AutoPan, ShapeChoicesAndTheOutOfRangeChoice) {
  // Square (choice 2, beyond the two listed names) jumps between the sides.
  auto fx = prepared("autopan");
  fx->set_param(0, kRate / 4800.0f);
  // Parameter 2 is shape, and choice 2 is a third shape that the descriptor does not list.
  fx->set_choice(2, 2);
  fx->reset();
  std::vector<float> l(4800, 1.0f), r(4800, 1.0f);
  run(*fx, l, r);
  // Sample 100 lies in the first half cycle, where the square sits fully right; sample 3000 lies
  // in the second half, fully left.
  EXPECT_NEAR(l[100], 0.0f, 1e-6f);
  EXPECT_NEAR(r[3000], 0.0f, 1e-6f);
  // A choice with no shape is ignored: triangle stays selected.
  auto tri = prepared("autopan");
  tri->set_param(0, kRate / 4800.0f);
  tri->set_choice(2, 1);
  // 9 names no shape, so the triangle chosen on the previous line stays.
  tri->set_choice(2, 9);
  tri->reset();
  std::vector<float> tl(4800, 1.0f), tr(4800, 1.0f);
  run(*tri, tl, tr);
  // A triangle reaches halfway to the right side at 1/8 cycle.
  const float angle = 1.5f * 0.7853982f;
  // 0.7853982 is π/4. Centre is at angle π/4 (cos · √2 = 1) and full right at π/2, so halfway
  // right is 3π/8.
  EXPECT_NEAR(tl[600], std::cos(angle) * std::sqrt(2.0f), 1e-3f);
}

// ---- tremolo -------------------------------------------------------------------

TEST(Tremolo, StartsAtFullLevelAndDipsByTheDepth) {
  auto fx = prepared("tremolo");
  fx->set_param(0, kRate / 4800.0f);
  fx->set_param(1, 0.5f);
  fx->reset();
  // At 10 Hz, 9600 samples cover two full cycles.
  std::vector<float> l(9600, 1.0f), r(9600, 1.0f);
  run(*fx, l, r);
  EXPECT_NEAR(l[0], 1.0f, 1e-6f);
  float lowest = 1.0f;
  for (float x : l) lowest = std::fmin(lowest, x);
  EXPECT_NEAR(lowest, 0.5f, 3e-3f);  // the smoothing lags the sine's bottom
  // The lowest level comes half a cycle in (plus the 2 ms smoothing lag).
  EXPECT_NEAR(l[2400 + 96], 0.5f, 2e-3f);
}

TEST(Tremolo, SquareAtFullDepthReachesSilenceWithoutClicks) {
  auto fx = prepared("tremolo");
  fx->set_param(1, 1.0f);
  // Parameter 3 is the tremolo shape; choice 2 is square.
  fx->set_choice(3, 2);
  fx->reset();
  std::vector<float> l(48000, 1.0f), r(48000, 1.0f);
  run(*fx, l, r);
  // biggest_step records the largest change between neighbouring samples, which is the size of a
  // click.
  float lowest = 1.0f, biggest_step = 0.0f;
  for (size_t i = 1; i < l.size(); ++i) {
    lowest = std::fmin(lowest, l[i]);
    biggest_step = std::fmax(biggest_step, std::fabs(l[i] - l[i - 1]));
  }
  EXPECT_LT(lowest, 1e-6f);
  // Each step is spread over about 2 ms (96 samples): the largest change per
  // sample is 1 − exp(−1/96).
  EXPECT_NEAR(biggest_step, 1.0f - std::exp(-1.0f / 96.0f), 1e-4f);
}

TEST(Tremolo, OppositeStereoPhaseAlternatesSides) {
  auto fx = prepared("tremolo");
  // At 1 Hz a cycle is 48000 samples, so half a cycle is 24000.
  fx->set_param(0, 1.0f);
  fx->set_param(1, 1.0f);
  fx->set_param(2, 180.0f);  // takes effect at reset
  fx->reset();
  std::vector<float> l(48000, 1.0f), r(48000, 1.0f);
  run(*fx, l, r);
  // Left starts at full level; right starts at its lowest, which the gain
  // reaches within a few smoothing time constants.
  EXPECT_NEAR(l[0], 1.0f, 1e-6f);
  // 480 samples is five 96-sample smoothing constants, leaving e^−5 ≈ 0.0067 of the step.
  EXPECT_LT(r[480], 0.02f);
  // Half a cycle later the roles are swapped.
  EXPECT_LT(l[24000 + 480], 0.02f);
  EXPECT_GT(r[24000 + 480], 0.98f);
}

TEST(Tremolo, ChoicesOutsideTheListAreIgnored) {
  auto a = prepared("tremolo");
  auto b = prepared("tremolo");
  // a ends up on the same valid shape as b. The out-of-range choice 3 and the choice sent to
  // number parameter 0 must change nothing, so both outputs must match bit for bit.
  a->set_choice(3, 1);
  a->set_choice(3, 3);
  a->set_choice(0, 2);  // not a choice parameter
  b->set_choice(3, 1);
  a->reset();
  b->reset();
  std::vector<float> l1 = noise(5000, 57), r1 = noise(5000, 58), l2 = l1, r2 = r1;
  run(*a, l1, r1);
  run(*b, l2, r2);
  // memcmp compares exact bit patterns, so a one-ulp difference fails where a tolerance check
  // would pass.
  EXPECT_EQ(0, std::memcmp(l1.data(), l2.data(), l1.size() * sizeof(float)));
}

TEST(SpatialEffects, ResetRestartsFromTheStart) {
  for (const char* name : {"stereo_width", "autopan", "tremolo"}) {
    SCOPED_TRACE(name);
    auto fx = prepared(name);
    // The same indices mean different parameters for each effect (width/mono_below, rate/depth,
    // rate/depth); these values only move them off their defaults.
    fx->set_param(0, 1.7f);
    fx->set_param(1, 0.8f);
    fx->reset();
    const std::vector<float> in_l = noise(3000, 59), in_r = noise(3000, 60);
    std::vector<float> l1 = in_l, r1 = in_r, l2 = in_l, r2 = in_r;
    // Processing in blocks of 50 spreads the run over many calls, so state carried between blocks
    // is tested too.
    run(*fx, l1, r1, 50);
    fx->reset();
    run(*fx, l2, r2, 50);
    // A bit-identical second run shows that reset put back every piece of state the first run
    // changed, smoothing and LFO phase included.
    EXPECT_EQ(0, std::memcmp(l1.data(), l2.data(), l1.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(r1.data(), r2.data(), r1.size() * sizeof(float)));
  }
}

}  // namespace
}  // namespace tonvel_dsp::effects::spatial
