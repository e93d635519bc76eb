#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effect_registry_support.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/core/noise.hpp"
#include "tonvel_dsp/effects/level.hpp"

namespace {

using tonvel_dsp::effects::db_to_gain;
using tonvel_dsp::testing::noise;
using tonvel_dsp::testing::prepared;
using tonvel_dsp::testing::run;

double to_db(double gain) { return 20.0 * std::log10(gain); }

// ---- Compressor: 0 threshold, 1 ratio, 2 attack, 3 release, 4 knee, 5 makeup ----

// Settled gain in dB of the compressor for a constant input level.
double compressor_settled_db(float level, float threshold, float ratio, float knee,
                             float makeup = 0.0f) {
  auto fx = prepared("compressor");
  fx->set_param(0, threshold);
  fx->set_param(1, ratio);
  fx->set_param(4, knee);
  fx->set_param(5, makeup);
  std::vector<float> l(48000, level), r(48000, -level);
  run(*fx, l, r);
  EXPECT_EQ(l.back(), -r.back()) << "both channels get the same gain";
  return to_db(l.back() / level);
}

// The compressor written the plain way, the level's logarithm taken for
// every frame, over random settings (out-of-range ones too) and signals
// that swell from silence through the knee to well above the threshold, so
// that levels just below the knee, where the logarithm may be skipped, are
// compared too.
TEST(DynamicsCompressor, MatchesThePlainPerFrameFormBitForBit) {
  uint32_t state = 31337;
  const auto uniform = [&state](float lo, float hi) {
    state = tonvel_dsp::core::xorshift32(state);
    return lo + (hi - lo) * tonvel_dsp::core::unit_of(state);
  };
  for (int trial = 0; trial < 40; ++trial) {
    const float threshold = trial % 10 == 9 ? 1e30f : uniform(-70.0f, 5.0f);
    const float ratio = uniform(0.5f, 25.0f);
    const float attack = uniform(0.0f, 0.05f);
    const float release = uniform(0.001f, 0.5f);
    const float knee = trial % 7 == 3 ? -4.0f : uniform(0.0f, 30.0f);
    const float makeup = uniform(-12.0f, 36.0f);
    auto fx = prepared("compressor");
    const float settings[6] = {threshold, ratio, attack, release, knee, makeup};
    for (uint32_t k = 0; k < 6; ++k) fx->set_param(k, settings[k]);
    // Levels in dB act as the nearer end of their range (threshold -60 to 0,
    // knee 0 to 24, makeup -12 to 36); the other settings are used as set.
    const float threshold_db = std::fmin(std::fmax(threshold, -60.0f), 0.0f);
    const float knee_db = std::fmin(std::fmax(knee, 0.0f), 24.0f);
    const float makeup_db = std::fmin(std::fmax(makeup, -12.0f), 36.0f);
    std::vector<float> l = noise(6000, 7u + static_cast<uint32_t>(trial));
    std::vector<float> r = noise(6000, 70u + static_cast<uint32_t>(trial));
    for (size_t i = 0; i < l.size(); ++i) {
      const float swell = std::pow(10.0f, (-100.0f + 110.0f * static_cast<float>(i) / 6000.0f) / 20.0f);
      l[i] *= swell;
      r[i] *= (i % 1000 < 500 ? 0.0f : swell);
    }
    l[3000] = NAN;
    std::vector<float> pl = l, pr = r;
    run(*fx, l, r, 1 + static_cast<size_t>(trial) * 11);

    const float a = tonvel_dsp::effects::time_coefficient(attack, 48000.0f);
    const float rr = tonvel_dsp::effects::time_coefficient(release, 48000.0f);
    const float slope = 1.0f / std::max(ratio, 1.0f) - 1.0f;
    float g = 0.0f;
    for (size_t i = 0; i < pl.size(); ++i) {
      const float level =
          20.0f * std::log10(std::max(std::max(std::fabs(pl[i]), std::fabs(pr[i])), 0.0000001f));
      const float x = level - threshold_db;
      float t;
      if (2.0f * x < -knee_db) {
        t = 0.0f;
      } else if (knee_db > 0.0f && knee_db >= 2.0f * std::fabs(x)) {
        const float over = x + knee_db / 2.0f;
        t = slope * over * over / (2.0f * knee_db);
      } else {
        t = slope * x;
      }
      t = t + (g - t) * (t < g ? a : rr);
      g = tonvel_dsp::core::flush(t > -0.000001f ? std::min(t, 0.0f) : t);
      const float gain = db_to_gain(makeup_db + g);
      pl[i] *= gain;
      pr[i] *= gain;
    }
    EXPECT_TRUE(tonvel_dsp::testing::bit_equal(l, pl) && tonvel_dsp::testing::bit_equal(r, pr))
        << "threshold " << threshold << " knee " << knee << " ratio " << ratio;
  }
}

TEST(DynamicsCompressor, SettlesOnTheStaticCurve) {
  // 0 dBFS, threshold -18, ratio 4, hard knee: -18 + 18/4 dB out, a gain of
  // -13.5 dB. The float smoother stops a few ulps short of its target
  // (0.0002 dB for a 10 ms attack), hence the tolerance.
  EXPECT_NEAR(compressor_settled_db(1.0f, -18, 4, 0), -13.5, 1e-3);
  // Soft knee of 6 dB with the level on the threshold: s · (K/2)² / (2K) =
  // -0.75 · 9 / 12.
  EXPECT_NEAR(compressor_settled_db(db_to_gain(-18.0f), -18, 4, 6), -0.5625, 1e-3);
  // Below the knee nothing happens.
  EXPECT_NEAR(compressor_settled_db(db_to_gain(-30.0f), -18, 4, 6), 0.0, 1e-6);
  // Above the knee the hard slope holds again: 12 dB over at ratio 2.
  EXPECT_NEAR(compressor_settled_db(db_to_gain(-6.0f), -18, 2, 6), -6.0, 1e-3);
  // Makeup applies with and without reduction.
  EXPECT_NEAR(compressor_settled_db(db_to_gain(-40.0f), -18, 4, 6, 5), 5.0, 1e-4);
  EXPECT_NEAR(compressor_settled_db(1.0f, -18, 4, 0, 3), -10.5, 1e-3);
}

TEST(DynamicsCompressor, RatioOneNeverReduces) {
  auto fx = prepared("compressor");
  fx->set_param(1, 1.0f);
  fx->set_param(0, -60.0f);
  std::vector<float> l = noise(20000, 1), r = noise(20000, 2);
  const std::vector<float> in_l = l, in_r = r;
  run(*fx, l, r);
  EXPECT_EQ(l, in_l);
  EXPECT_EQ(r, in_r);
}

TEST(DynamicsCompressor, GainIsNeverPositive) {
  auto fx = prepared("compressor");
  fx->set_param(2, 0.0001f);
  fx->set_param(3, 0.005f);
  // Bursts and silence, so that the release has to recover often.
  std::vector<float> l = noise(48000, 3), r = noise(48000, 4);
  for (std::size_t i = 0; i < l.size(); ++i) {
    if ((i / 3000) % 2 == 1) l[i] *= 0.001f, r[i] *= 0.001f;
  }
  const std::vector<float> in_l = l, in_r = r;
  run(*fx, l, r);
  for (std::size_t i = 0; i < l.size(); ++i) {
    ASSERT_LE(std::fabs(l[i]), std::fabs(in_l[i])) << i;
    ASSERT_LE(std::fabs(r[i]), std::fabs(in_r[i])) << i;
  }
}

TEST(DynamicsCompressor, AttackIsFasterThanRelease) {
  auto fx = prepared("compressor");
  fx->set_param(4, 0.0f);  // hard knee, threshold -18, ratio 4
  std::vector<float> l(96000, 1.0f), r(96000, 1.0f);
  for (std::size_t i = 48000; i < l.size(); ++i) l[i] = r[i] = db_to_gain(-30.0f);
  run(*fx, l, r);
  // Attack 10 ms: after 10 ms the reduction is 63 % of the way to -13.5 dB.
  EXPECT_NEAR(to_db(l[479]), -13.5 * (1.0 - std::exp(-1.0)), 0.05);
  // Release 150 ms: 10 ms after the level drops the gain has barely moved.
  EXPECT_LT(to_db(l[48000 + 479] / db_to_gain(-30.0f)), -12.0);
}

// ---- Gate: 0 threshold, 1 attack, 2 hold, 3 release, 4 range ----

TEST(DynamicsGate, HoldsOpenForTheHoldTimeAfterTheEnvelopeFalls) {
  constexpr float kRate = 48000.0f;
  auto fx = prepared("gate", kRate);
  fx->set_param(0, -20.0f);
  fx->set_param(3, 0.00001f);  // closes within a few samples once the hold runs out
  // hold 0.05 s (default), range -80 dB
  const float probe = db_to_gain(-40.0f);  // well below threshold - 3 dB
  std::vector<float> l(12000, probe), r(12000, probe);
  for (std::size_t i = 0; i < 1000; ++i) l[i] = r[i] = 1.0f;
  // Find when the peak envelope (instant rise, 10 ms fall) drops below the
  // close level, with the gate's own arithmetic.
  const float fall = std::exp(-1.0f / (0.01f * kRate));
  const float close = db_to_gain(-23.0f);
  float env = 0.0f;
  std::size_t below = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    env = env < l[i] ? l[i] : l[i] + fall * (env - l[i]);
    if (env < close) {
      below = i;
      break;
    }
  }
  ASSERT_GT(below, 1000u);
  run(*fx, l, r);
  // 2400 frames (0.05 s at 48 kHz) counted from the first one below the
  // close level stay fully open; the next one starts closing.
  EXPECT_NEAR(l[below + 2399], probe, probe * 1e-5);
  EXPECT_LT(l[below + 2400], 0.5f * probe);
  EXPECT_LT(l[below + 2500], probe * 0.001f);
}

TEST(DynamicsGate, HysteresisBandNeitherOpensNorCloses) {
  const float between = db_to_gain(-21.5f);  // threshold -20, close level -23
  {
    auto fx = prepared("gate");
    fx->set_param(0, -20.0f);
    std::vector<float> l(48000, between), r(48000, between);
    run(*fx, l, r);
    EXPECT_NEAR(l.back(), between * db_to_gain(-80.0f), 1e-9) << "a closed gate stays closed";
  }
  {
    auto fx = prepared("gate");
    fx->set_param(0, -20.0f);
    std::vector<float> l(48000, between), r(48000, between);
    for (std::size_t i = 0; i < 100; ++i) l[i] = r[i] = 1.0f;
    run(*fx, l, r);
    EXPECT_NEAR(l.back(), between, between * 1e-5) << "an open gate stays open long after the hold";
  }
}

TEST(DynamicsGate, ClosedGainIsTheRange) {
  auto fx = prepared("gate");
  fx->set_param(4, -12.0f);
  fx->reset();
  std::vector<float> l(1000, 0.001f), r(1000, 0.001f);  // -60 dB, below -50
  run(*fx, l, r);
  EXPECT_NEAR(l.front(), 0.001 * db_to_gain(-12.0f), 1e-9) << "reset starts closed";
  EXPECT_NEAR(l.back(), 0.001 * db_to_gain(-12.0f), 1e-9);
}

// ---- Expander: 0 threshold, 1 ratio, 2 attack, 3 release, 4 range ----

TEST(DynamicsExpander, PushesLevelsBelowTheThresholdDownByTheRatio) {
  struct Case {
    float ratio, range, level_db, want_db;
  };
  const Case cases[] = {
      {2, -60, -50, -10},  // 10 dB below -40 at ratio 2
      {2, -6, -50, -6},    // limited by the range
      {3, -60, -45, -10},  // 5 dB below at ratio 3
      {1, -60, -70, 0},    // ratio 1 does nothing
      {2, -60, -30, 0},    // above the threshold
  };
  for (const Case& c : cases) {
    auto fx = prepared("expander");
    fx->set_param(1, c.ratio);
    fx->set_param(4, c.range);
    const float level = db_to_gain(c.level_db);
    std::vector<float> l(48000, level), r(48000, level);
    run(*fx, l, r);
    EXPECT_NEAR(to_db(l.back() / level), c.want_db, 1e-3) << c.ratio << " " << c.range;
  }
}

TEST(DynamicsExpander, StartsFullyAttenuatedAfterReset) {
  auto fx = prepared("expander");
  fx->set_param(4, -30.0f);
  fx->reset();
  std::vector<float> l(1, 0.5f), r(1, 0.5f);
  run(*fx, l, r);
  // First sample: the gain moves from the range towards 0 dB with the
  // attack coefficient (2 ms).
  const float a = std::exp(-1.0f / (0.002f * 48000.0f));
  EXPECT_NEAR(l[0], 0.5f * db_to_gain(-30.0f * a), 1e-6);
}

}  // namespace
