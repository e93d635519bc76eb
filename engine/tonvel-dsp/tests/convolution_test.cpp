// The convolution reverb: response synthesis, the zero-latency convolver and
// the effect's structural-parameter life cycle.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <memory>
#include <vector>

#include "tonvel_testing/alloc_counter.hpp"
#include "effect_registry_support.hpp"
#include "tonvel_dsp/effects/convolution/convolution.hpp"
#include "tonvel_dsp/effects/convolution/convolver.hpp"
#include "tonvel_dsp/effects/convolution/impulse_response.hpp"

namespace tonvel_dsp::effects::convolution {
namespace {

using testing::bit_equal;
using testing::noise;
using testing::run;

constexpr float kRate = 48000.0f;
constexpr uint32_t kRoom = 0, kHall = 2, kPlate = 3, kCathedral = 4;
constexpr uint64_t kSeed = 0x5EED0000u;

double energy(const std::vector<float>& v) {
  double e = 0.0;
  for (float x : v) e += static_cast<double>(x) * x;
  return e;
}

std::unique_ptr<Convolution> ready(float rate = kRate) {
  auto fx = std::make_unique<Convolution>();
  fx->prepare(rate, 64);
  fx->reset();
  return fx;
}

TEST(ConvolutionDescriptor, TableAndPresets) {
  const EffectDesc d = Convolution::desc();
  EXPECT_EQ(d.kind, "convolution");
  EXPECT_EQ(d.title, "Convolution Reverb");
  EXPECT_EQ(d.category, "space");
  EXPECT_EQ(d.default_mix, 0.25);
  ASSERT_EQ(d.params.size(), 5u);
  EXPECT_EQ(d.params[0].choices,
            (std::vector<std::string>{"room", "chamber", "hall", "plate", "cathedral"}));
  EXPECT_EQ(d.params[0].default_choice, "hall");
  // The structural parameters are not automatable; the filters are.
  const bool automatable[] = {false, false, false, true, true};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(d.params[i].automatable, automatable[i]) << i;
  EXPECT_EQ(d.params[1].doc, "Multiplier of the space's reverberation time. Structural.");
  ASSERT_EQ(d.presets.size(), 2u);
  EXPECT_EQ(d.presets[0].values,
            (std::vector<std::pair<std::string, double>>{
                {"decay", 1.3}, {"brightness", 0.2}, {"high_cut", 8000}}));
}

// ---- response synthesis ------------------------------------------------------

TEST(ConvolutionResponse, LengthsFollowTheSpaceAndDecay) {
  struct Case {
    uint32_t space;
    float decay;
    size_t length;
  };
  const Case cases[] = {
      {kHall, 1.0f, 130944},          // trunc(48000 × (0.018 + 0.07 + 2.64))
      {kCathedral, 1.0f, 751 * 256},  // would need 266160: cut
      {kRoom, 0.25f, 8256},           // trunc(48000 × (0.022 + 1.2 × 0.125))
      {kRoom, 0.0f, 3936},            // decay clamped to 0.1
      {kPlate, 1.0f, 103680},
  };
  for (const Case& c : cases) {
    const std::vector<float> ir = synth_ir(c.space, kSeed, 751 * 256, c.decay, 0.5f, kRate);
    EXPECT_EQ(ir.size(), c.length) << c.space << " " << c.decay;
  }
  // Never shorter than 64 samples.
  EXPECT_EQ(synth_ir(kRoom, kSeed, 64, 0.1f, 0.5f, 100.0f).size(), 64u);
}

TEST(ConvolutionResponse, UnitEnergyAndAFadedEnd) {
  for (uint32_t space = 0; space < kSpaceCount; ++space) {
    SCOPED_TRACE(space);
    const std::vector<float> ir = synth_ir(space, kSeed + 16 * space, 751 * 256, 1.0f, 0.5f, kRate);
    EXPECT_NEAR(energy(ir), 1.0, 1e-5);
    EXPECT_EQ(ir.back(), 0.0f);
    // The last 5 % fades linearly: the envelope there stays under the line.
    const size_t m = ir.size() / 20;
    float peak_before = 0.0f;
    for (size_t i = ir.size() - 2 * m; i < ir.size() - m; ++i)
      peak_before = std::fmax(peak_before, std::fabs(ir[i]));
    for (size_t i = 0; i < m; i += 97)
      EXPECT_LE(std::fabs(ir[ir.size() - 1 - i]),
                peak_before * static_cast<float>(i) / static_cast<float>(m) * 1.5f + 1e-9f);
  }
}

TEST(ConvolutionResponse, DeterministicAndSeedDependent) {
  const auto a = synth_ir(kHall, kSeed + 32, 751 * 256, 1.0f, 0.5f, kRate);
  const auto b = synth_ir(kHall, kSeed + 32, 751 * 256, 1.0f, 0.5f, kRate);
  const auto c = synth_ir(kHall, kSeed + 33, 751 * 256, 1.0f, 0.5f, kRate);
  EXPECT_TRUE(bit_equal(a, b));
  EXPECT_FALSE(bit_equal(a, c));
  // Brightness changes only the tail's colour, not the length.
  const auto dark = synth_ir(kHall, kSeed + 32, 751 * 256, 1.0f, 0.0f, kRate);
  EXPECT_EQ(dark.size(), a.size());
  EXPECT_FALSE(bit_equal(a, dark));
  // A space index above the last is the cathedral.
  EXPECT_TRUE(bit_equal(synth_ir(9, 7, 4096, 1.0f, 0.5f, kRate),
                        synth_ir(kCathedral, 7, 4096, 1.0f, 0.5f, kRate)));
}

TEST(ConvolutionResponse, EarlyReflectionsAndTheStartOfTheTail) {
  // The hall is silent before its first reflection (0.018 s).
  const auto hall = synth_ir(kHall, kSeed + 32, 751 * 256, 1.0f, 0.5f, kRate);
  for (size_t i = 0; i < 864; ++i) ASSERT_EQ(hall[i], 0.0f) << i;
  // The plate has no reflections: its tail starts at sample 0 (faded in from
  // 0) and has no isolated spikes.
  const auto plate = synth_ir(kPlate, kSeed + 48, 751 * 256, 1.0f, 0.5f, kRate);
  EXPECT_EQ(plate[0], 0.0f);
  EXPECT_NE(plate[1], 0.0f);
  float early_peak = 0.0f;
  for (size_t i = 0; i < 4800; ++i) early_peak = std::fmax(early_peak, std::fabs(plate[i]));
  float later_peak = 0.0f;
  for (size_t i = 4800; i < 9600; ++i) later_peak = std::fmax(later_peak, std::fabs(plate[i]));
  EXPECT_LT(early_peak, 2.0f * later_peak);
  // The room's reflections stand well above its tail.
  const auto room = synth_ir(kRoom, kSeed, 751 * 256, 1.0f, 0.5f, kRate);
  float reflection_peak = 0.0f;
  for (size_t i = 0; i < 96 + 960; ++i) reflection_peak = std::fmax(reflection_peak, std::fabs(room[i]));
  float tail_peak = 0.0f;
  for (size_t i = 2000; i < 4000; ++i) tail_peak = std::fmax(tail_peak, std::fabs(room[i]));
  EXPECT_GT(reflection_peak, 3.0f * tail_peak);
}

// ---- convolver ----------------------------------------------------------------

std::vector<double> direct_convolution(const std::vector<float>& x, const std::vector<float>& h) {
  std::vector<double> y(x.size(), 0.0);
  for (size_t n = 0; n < x.size(); ++n)
    for (size_t k = 0; k < h.size() && k <= n; ++k)
      y[n] += static_cast<double>(h[k]) * static_cast<double>(x[n - k]);
  return y;
}

TEST(Convolver, MatchesDirectConvolutionWithNoLatency) {
  struct Case {
    uint32_t n;
    size_t response;
  };
  // Head only, head plus a partial partition, several partitions.
  const Case cases[] = {{16, 10}, {16, 16}, {16, 17}, {16, 100}, {32, 300}, {8, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " " << c.response);
    const std::vector<float> h = noise(c.response, 71, 0.5f);
    const std::vector<float> x = noise(1500, 72);
    Convolver conv(c.n);
    conv.load(h);
    EXPECT_EQ(conv.partitions(), c.response > c.n ? (c.response - c.n + c.n - 1) / c.n : 0);
    const std::vector<double> expected = direct_convolution(x, h);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(conv.tick(x[i]), expected[i], 2e-4) << i;
  }
}

TEST(Convolver, ReproducesTheResponseFromTheImpulseSample) {
  const std::vector<float> h = synth_ir(kHall, kSeed + 32, 751 * 256, 0.3f, 0.5f, kRate);
  Convolver conv(256);
  conv.load(h);
  float worst = 0.0f;
  for (size_t i = 0; i < h.size() + 512; ++i) {
    const float y = conv.tick(i == 0 ? 1.0f : 0.0f);
    const float want = i < h.size() ? h[i] : 0.0f;
    worst = std::fmax(worst, std::fabs(y - want));
  }
  EXPECT_LT(worst, 1e-6f);
}

TEST(Convolver, LongResponsesAreCutAtSevenHundredFiftyPartitions) {
  Convolver conv(8);
  conv.load(std::vector<float>(8 * 900, 0.01f));
  EXPECT_EQ(conv.partitions(), 750u);
  // Without a response it is silent; clear keeps the response.
  Convolver empty(8);
  EXPECT_EQ(empty.partitions(), 0u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(empty.tick(1.0f), 0.0f);
  Convolver one(8);
  one.load(std::vector<float>{0.5f});
  one.tick(3.0f);
  one.clear();
  EXPECT_EQ(one.tick(2.0f), 1.0f);
  EXPECT_EQ(one.tick(0.0f), 0.0f);
}

// ---- effect ----------------------------------------------------------------------

TEST(Convolution, PartitionSizeGrowsWithTheRate) {
  struct Case {
    float rate;
    uint32_t n;
  };
  const Case cases[] = {{22050.0f, 256}, {44100.0f, 256}, {48000.0f, 256}, {88200.0f, 512},
                        {96000.0f, 512}, {192000.0f, 1024}};
  for (const Case& c : cases) {
    Convolution fx;
    EXPECT_EQ(fx.partition_size(), 0u);
    fx.prepare(c.rate, 64);
    EXPECT_EQ(fx.partition_size(), c.n) << c.rate;
  }
}

TEST(Convolution, TailIsTheResponseLength) {
  auto owner = ready();
  Convolution& hall = *owner;
  EXPECT_EQ(hall.response_length(), 130944u);
  EXPECT_FLOAT_EQ(hall.tail_seconds(), 2.728f);
  Convolution cathedral;
  cathedral.set_choice(0, 4);
  cathedral.prepare(kRate, 64);
  cathedral.reset();
  EXPECT_EQ(cathedral.response_length(), 751u * 256u);
  EXPECT_NEAR(cathedral.tail_seconds(), 4.005333f, 1e-6f);
  // Before prepare there is no response.
  EXPECT_EQ(Convolution().tail_seconds(), 0.0f);
}

TEST(Convolution, ImpulseGivesTheFilteredResponseWithoutLatency) {
  // An impulse reproduces each channel's response from the very same sample,
  // then passes the high-pass and the low-pass.
  auto owner = ready();
  Convolution& fx = *owner;
  fx.set_param(3, 150.0f);
  fx.set_param(4, 5000.0f);
  std::vector<float> l(8192, 0.0f), r(8192, 0.0f);
  l[0] = r[0] = 1.0f;
  run(fx, l, r, 64);
  for (uint64_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    std::vector<float> expected = synth_ir(kHall, kSeed + 32 + c, 751 * 256, 1.0f, 0.5f, kRate);
    expected.resize(l.size());
    // The filters ramp in over the first 256 samples, while the hall is
    // still silent (its first reflection is at 0.018 s), so fixed filters
    // give the same result.
    filter::Biquad high_pass, low_pass;
    high_pass.set_now(filter::BiquadCoefs::design(filter::BiquadCoefs::kHighPass, 150.0,
                                                  0.70710677f, 0.0, kRate));
    low_pass.set_now(filter::BiquadCoefs::design(filter::BiquadCoefs::kLowPass, 5000.0,
                                                 0.70710677f, 0.0, kRate));
    high_pass.process(expected);
    low_pass.process(expected);
    const std::vector<float>& got = c == 0 ? l : r;
    float worst = 0.0f;
    for (size_t i = 0; i < got.size(); ++i) worst = std::fmax(worst, std::fabs(got[i] - expected[i]));
    EXPECT_LT(worst, 1e-6f);
    size_t first = 0;
    while (expected[first] == 0.0f) ++first;
    EXPECT_GE(first, 864u);
    EXPECT_NEAR(got[first], expected[first], 1e-7f);
  }
  EXPECT_FALSE(bit_equal(l, r));
}

TEST(Convolution, StructuralParametersFreezeOnceRunning) {
  // Changing decay after the first processed block has no effect until the
  // next prepare and reset.
  auto owner = ready();
  Convolution& fx = *owner;
  std::vector<float> l(64, 0.0f), r(64, 0.0f);
  fx.process(l, r);
  fx.set_param(1, 0.5f);
  fx.set_choice(0, 0);
  fx.reset();
  EXPECT_EQ(fx.response_length(), 130944u);
  // The ignored values were not stored: prepare alone rebuilds the hall.
  fx.prepare(kRate, 64);
  fx.reset();
  EXPECT_EQ(fx.response_length(), 130944u);
  fx.prepare(kRate, 64);
  fx.set_param(1, 0.5f);
  fx.set_choice(0, 0);
  fx.reset();
  // Room at decay 0.5: trunc(48000 × (0.022 + 0.3)).
  EXPECT_EQ(fx.response_length(), 15456u);
  // Before processing, changes are taken up by the next reset.
  fx.set_param(2, 0.9f);
  fx.set_choice(0, 9);  // above the last: cathedral
  fx.reset();
  // Cathedral at decay 0.5: trunc(48000 × (0.145 + 1.2 × 2.25)).
  EXPECT_EQ(fx.response_length(), 136560u);
}

TEST(Convolution, ABlockBeforeTheFirstResetDoesNotSilenceItForGood) {
  Convolution fx;
  fx.prepare(kRate, 64);
  std::vector<float> l(64, 0.5f), r(64, 0.5f);
  fx.process(l, r);  // no response loaded yet: silence
  for (float x : l) EXPECT_EQ(x, 0.0f);
  fx.set_param(1, 0.5f);  // still accepted: nothing is running
  fx.reset();
  // The hall at decay 0.5: trunc(48000 × (0.088 + 1.2 × 1.1)).
  EXPECT_EQ(fx.response_length(), 67584u);
  std::vector<float> il(4096, 0.0f), ir(4096, 0.0f);
  il[0] = ir[0] = 1.0f;
  run(fx, il, ir);
  EXPECT_GT(energy(il), 0.1);
}

// A non-finite sample is heard as silence, not as a response-long dropout:
// the output equals that of the same input with zeros in its place.
TEST(Convolution, NonFiniteInputEntersAsSilence) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  std::vector<float> l = noise(24000, 75, 0.5f), r = noise(24000, 76, 0.5f);
  std::vector<float> zl = l, zr = r;
  // In the head (first samples) and later in the partitioned tail.
  const std::pair<size_t, float> bad[] = {{3, std::nanf("")}, {700, kInf}, {5000, -kInf}};
  for (const auto& [at, value] : bad) {
    l[at] = value;
    r[at + 1] = value;
    zl[at] = 0.0f;
    zr[at + 1] = 0.0f;
  }
  auto fx = ready();
  auto clean = ready();
  run(*fx, l, r, 64);
  run(*clean, zl, zr, 64);
  EXPECT_TRUE(bit_equal(l, zl));
  EXPECT_TRUE(bit_equal(r, zr));
}

TEST(Convolution, PassesAudioUnchangedBeforePrepare) {
  Convolution fx;
  std::vector<float> l = noise(256, 73), r = noise(256, 74), l0 = l, r0 = r;
  fx.reset();  // no convolvers: only the filter states are cleared
  run(fx, l, r);
  EXPECT_TRUE(bit_equal(l, l0));
  EXPECT_TRUE(bit_equal(r, r0));
}

TEST(Convolution, OnlyTheFirstResetAfterPrepareAllocates) {
  Convolution fx;
  fx.prepare(kRate, 64);
  {
    tonvel_testing::AllocationScope counter;
    fx.reset();  // builds the responses
    EXPECT_GT(counter.allocations(), 0u);
  }
  std::vector<float> l = noise(64, 75), r = noise(64, 76);
  tonvel_testing::AllocationScope counter;
  for (int i = 0; i < 20; ++i) {
    fx.process(l, r);
    fx.set_param(3, 100.0f + static_cast<float>(i));
    fx.set_param(1, 0.5f);
    fx.set_choice(0, 1);
    if (i % 5 == 4) fx.reset();
  }
  EXPECT_EQ(counter.allocations(), 0u);
}

TEST(Convolution, FilterChangesRampOverTwoHundredFiftySixSamples) {
  // Two identical effects; one changes its low-pass while running: the
  // outputs differ from the next block on, and the change is gradual.
  auto owner_a = ready(), owner_b = ready();
  Convolution &a = *owner_a, &b = *owner_b;
  std::vector<float> l1 = noise(4096, 77), r1 = noise(4096, 78), l2 = l1, r2 = r1;
  run(a, l1, r1, 64);
  run(b, l2, r2, 64);
  EXPECT_TRUE(bit_equal(l1, l2));
  b.set_param(4, 1000.0f);
  std::vector<float> l3 = noise(512, 79), r3 = noise(512, 80), l4 = l3, r4 = r3;
  run(a, l3, r3, 64);
  run(b, l4, r4, 64);
  EXPECT_FALSE(bit_equal(l3, l4));
}

}  // namespace
}  // namespace tonvel_dsp::effects::convolution
