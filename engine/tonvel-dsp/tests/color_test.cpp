/*
 * Tests the distortion, saturation and bit crusher colour effects and the four-times oversampler
 * they share. Most tests build a prepared effect, set parameters by index and call reset so that
 * smoothed values start at their targets. They then run stereo buffers and compare the left
 * channel with values worked out by hand: settled levels on each curve, latency against an
 * impulse's peak, filter symmetry, gain glides and quantisation steps. Other tests feed the same
 * input in different block sizes and require bit-identical output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "effect_registry_support.hpp"
#include "tonvel_dsp/effects/color/bitcrusher.hpp"
#include "tonvel_dsp/effects/color/distortion.hpp"
#include "tonvel_dsp/effects/color/saturation.hpp"
#include "tonvel_dsp/effects/color/oversampler4x.hpp"
#include "tonvel_dsp/effects/level.hpp"

namespace {

using tonvel_dsp::effects::db_to_gain;
using tonvel_dsp::filter::Oversampler4x;
using tonvel_dsp::testing::amplitude_at;
using tonvel_dsp::testing::noise;
using tonvel_dsp::testing::prepared;
using tonvel_dsp::testing::run;
using tonvel_dsp::testing::sine;

// Distortion parameters: 0 drive, 1 mode (choice), 2 tone, 3 output.
enum Mode : uint32_t { kSoft, kHard, kFold, kAsym };

// Drive, tone and output are set to 0, 20000 and 0, so a settled output shows only the chosen
// curve, and reset comes after every setting.
tonvel_dsp::effect::EffectPtr clean_distortion(uint32_t mode) {
  auto fx = prepared("distortion");
  fx->set_param(0, 0.0f);
  fx->set_param(2, 20000.0f);
  fx->set_param(3, 0.0f);
  fx->set_choice(1, mode);
  fx->reset();  // gains jump to their targets
  return fx;
}

// Both channels get the same constant, so their last samples must match. The returned left sample
// is the settled level, which includes any DC blocking.
float settle(tonvel_dsp::effect::Effect& fx, float value, std::size_t frames = 48000) {
  std::vector<float> l(frames, value), r(frames, value);
  run(fx, l, r);
  EXPECT_EQ(l.back(), r.back());
  return l.back();
}

TEST(ColorDistortion, ConstantInputsSettleOnTheCurve) {
  struct Case {
    uint32_t mode;
    float in;
    float want;
  };
  // Worked values: the hard curve clips 1.5 to 1, while fold reflects it about 1 to 2 − 1.5 = 0.5,
  // and 2.5 to 2 − 2.5 = −0.5. Asym cases settle to 0 because its DC blocker removes any constant.
  const Case cases[] = {
      {kSoft, 0.5f, std::tanh(0.5f)}, {kHard, 0.5f, 0.5f},  {kFold, 0.5f, 0.5f},
      {kHard, 1.5f, 1.0f},            {kFold, 1.5f, 0.5f},  {kFold, 2.5f, -0.5f},
      {kFold, -1.5f, -0.5f},          {kSoft, -2.0f, std::tanh(-2.0f)},
      {kAsym, 0.5f, 0.0f},            {kAsym, -0.8f, 0.0f},
  };
  for (const Case& c : cases) {
    auto fx = clean_distortion(c.mode);
    // The half-band filters pass DC within a few parts in a million; the
    // asym mode's 10 Hz blocker needs a few seconds to remove the offset.
    const float out = settle(*fx, c.in, c.mode == kAsym ? 48000 * 3 : 4800);
    // A tolerance of 2e-4 allows for the half-band filters' small DC error and for what the
    // blocker has not yet removed.
    EXPECT_NEAR(out, c.want, 2e-4) << "mode " << c.mode << " input " << c.in;
  }
}

// Mode 9 lies past kAsym (3) and must give the asym curve's output bit for bit on the same noise.
TEST(ColorDistortion, UnknownModeBehavesAsTheLastCurve) {
  auto a = clean_distortion(kAsym);
  auto b = clean_distortion(9);
  std::vector<float> l1 = noise(2000, 1), r1 = noise(2000, 2), l2 = l1, r2 = r1;
  run(*a, l1, r1);
  run(*b, l2, r2);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(r1, r2);
}

// Index of the largest magnitude of the response to a small impulse.
std::size_t impulse_peak(tonvel_dsp::effect::Effect& fx, float height) {
  // 256 frames reach well past the largest latency checked (19), so the peak lies inside the
  // buffer.
  std::vector<float> l(256, 0.0f), r(256, 0.0f);
  l[0] = height;
  r[0] = height;
  run(fx, l, r);
  // max_element returns the first of equal magnitudes, so ties resolve to the earliest index.
  return static_cast<std::size_t>(
      std::max_element(l.begin(), l.end(),
                       [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
      l.begin());
}

// Heights are small enough that each curve stays close to linear: 0.25 lies below the hard clip,
// and tanh is nearly a straight line at 0.01.
TEST(ColorLatency, OutputLagsByTheReportedLatency) {
  auto dist = clean_distortion(kHard);
  EXPECT_EQ(dist->latency(), 19u);
  EXPECT_EQ(impulse_peak(*dist, 0.25f), 19u);
  auto sat = prepared("saturation");
  sat->set_param(0, 0.0f);
  sat->reset();
  EXPECT_EQ(sat->latency(), 15u);
  EXPECT_EQ(impulse_peak(*sat, 0.01f), 15u);
  EXPECT_EQ(prepared("bitcrusher")->latency(), 0u);
}

// With an identity shaper the 64 outputs form the impulse response.
TEST(ColorOversampler4x, IsALinearPhaseUnitGainDelayOfNineteenSamples) {
  Oversampler4x os;
  std::vector<float> ir(64);
  for (std::size_t i = 0; i < ir.size(); ++i) {
    ir[i] = os.process(i == 0 ? 1.0f : 0.0f, [](float s) { return s; });
  }
  double sum = 0.0;
  for (float v : ir) sum += v;
  // A unit sum means unit gain at DC.
  EXPECT_NEAR(sum, 1.0, 1e-5);
  // Mirror pairs around index 19 cover indices 0 to 38, which shows linear phase.
  for (std::size_t k = 1; k <= 19; ++k) EXPECT_NEAR(ir[19 + k], ir[19 - k], 1e-6) << k;
  // From index 39 on the response is exactly zero, so it has 39 taps.
  for (std::size_t i = 39; i < ir.size(); ++i) EXPECT_EQ(ir[i], 0.0f);
  // The shaper runs at four times the rate: four calls per input sample.
  int calls = 0;
  // clear restores a fresh state before the shaper calls are counted.
  os.clear();
  os.process(0.5f, [&calls](float s) {
    ++calls;
    return s;
  });
  EXPECT_EQ(calls, 4);
}

// The pieces 64 + 1 + 200 + 3 + 232 add up to all 500 samples. A scale of 3 drives tanh well into
// its nonlinear range.
TEST(ColorOversampler4x, BlockFormMatchesTheSampleSteps) {
  const std::vector<float> x = noise(500, 3u, 3.0f);
  const auto shape = [](float s) { return std::tanh(s); };
  Oversampler4x ref, blk;
  std::vector<float> want(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) want[i] = ref.process(x[i], shape);
  std::vector<float> got = x;
  std::size_t at = 0;
  for (std::size_t len : {64, 1, 200, 3, 232}) {
    blk.process_block(std::span(got).subspan(at, len), shape);
    at += len;
  }
  ASSERT_EQ(at, x.size());
  EXPECT_TRUE(tonvel_dsp::testing::bit_equal(got, want));
}

// A constant 0.5 passes the hard curve unchanged, so l / 0.5 is the output gain, whatever the
// oversampler's delay.
TEST(ColorDistortion, GainChangesGlideOverTenMilliseconds) {
  auto fx = clean_distortion(kHard);
  settle(*fx, 0.5f, 4800);
  fx->set_param(3, -20.0f);
  std::vector<float> l(2400, 0.5f), r(2400, 0.5f);
  run(*fx, l, r);
  const float target = db_to_gain(-20.0f);
  // After one time constant (480 samples) the gain has gone 63 % of the way.
  // Sample k has glided k + 1 times: gain = target + (1 - target) · c^(k+1).
  const auto expected = [target](double k) {
    return target + (1.0 - target) * std::exp(-(k + 1.0) / 480.0);
  };
  EXPECT_NEAR(l[479] / 0.5, expected(479), 1e-3);
  EXPECT_NEAR(l[2399] / 0.5, expected(2399), 1e-3);
  // The first sample has moved only one glide step from unity, so it stays near 0.5.
  EXPECT_GT(l[0], 0.49f);
}

// Blocks of one, two and three frames, far shorter than the oversamplers'
// filters reach back, give what blocks of the prepared length give, bit for
// bit.
TEST(ColorOversampledShapers, AnyBlockLengthGivesTheSameOutput) {
  for (const char* name : {"distortion", "saturation"}) {
    SCOPED_TRACE(name);
    auto whole = prepared(name);
    auto pieces = prepared(name);
    const std::vector<float> in_l = noise(600, 21, 0.9f), in_r = noise(600, 22, 0.9f);
    std::vector<float> l1 = in_l, r1 = in_r, l2 = in_l, r2 = in_r;
    run(*whole, l1, r1, 64);
    constexpr std::size_t kLengths[] = {1, 2, 1, 3, 64};
    std::size_t at = 0;
    // Chunk lengths cycle through 1, 2, 1, 3 and 64; min trims the last chunk to what remains of
    // the 600.
    for (std::size_t i = 0; at < l2.size(); ++i) {
      const std::size_t n = std::min(kLengths[i % std::size(kLengths)], l2.size() - at);
      pieces->process(std::span(l2).subspan(at, n), std::span(r2).subspan(at, n));
      at += n;
    }
    // memcmp compares raw bits, so even the signs of zeros must agree.
    EXPECT_EQ(0, std::memcmp(l1.data(), l2.data(), l1.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(r1.data(), r2.data(), r1.size() * sizeof(float)));
  }
}

TEST(ColorSaturation, SmallSignalsPassUnchangedApartFromTheDelay) {
  auto fx = prepared("saturation");
  fx->set_param(0, 0.0f);
  fx->reset();
  const std::vector<float> in = sine(4800, 997.0, 48000.0, 0.01f);  // -40 dBFS
  std::vector<float> l = in, r = in;
  run(*fx, l, r);
  for (std::size_t i = 100; i + 15 < in.size(); ++i) {
    ASSERT_NEAR(l[i + 15], in[i], 2e-6) << i;
  }
}

// With g = 10^(12/20) ≈ 3.98, tanh(7.96) ≈ 1, so a 2.0 input settles near 1/g ≈ 0.251.
TEST(ColorSaturation, DriveCompressesLoudSignalsTowardsOneOverTheGain) {
  auto fx = prepared("saturation");
  fx->set_param(0, 12.0f);
  fx->reset();
  std::vector<float> l(4800, 2.0f), r(4800, 2.0f);
  run(*fx, l, r);
  const float g = db_to_gain(12.0f);
  EXPECT_NEAR(l.back(), std::tanh(g * 2.0f) / g, 2e-4);
  EXPECT_LT(l.back(), 1.0f / g + 1e-4f);
}

TEST(ColorSaturation, ZeroGainDriveStaysFinite) {
  auto fx = prepared("saturation");
  fx->set_param(0, -2000.0f);  // 10^(-100): underflows to 0
  fx->reset();
  std::vector<float> l = noise(256, 3, 0.5f), r = noise(256, 4, 0.5f);
  run(*fx, l, r);
  // Only finiteness is required here, not any particular level.
  for (float v : l) ASSERT_TRUE(std::isfinite(v));
}

// Bit crusher parameters: 0 bits, 1 downsample.
TEST(ColorBitCrusher, QuantisesRoundingHalvesAwayFromZero) {
  auto fx = prepared("bitcrusher");
  fx->set_param(0, 1.0f);
  fx->set_param(1, 1.0f);
  std::vector<float> l = {0.4f, 0.5f, -0.5f, -0.4f, 1.7f, -2.5f}, r = l;
  run(*fx, l, r);
  // round keeps the sign, so −0.4 becomes −0.0. Nothing is clamped to ±1: 1.7 → 2 and −2.5 → −3.
  EXPECT_EQ(l, (std::vector<float>{0.0f, 1.0f, -1.0f, -0.0f, 2.0f, -3.0f}));
  fx->set_param(0, 3.0f);  // q = 4
  std::vector<float> l2 = {0.3f, 0.125f, -0.375f}, r2 = l2;
  run(*fx, l2, r2);
  // 0.3·4 = 1.2 → 1 → 0.25; 0.125·4 = 0.5 → 1 → 0.25; −0.375·4 = −1.5 → −2 → −0.5.
  EXPECT_EQ(l2, (std::vector<float>{0.25f, 0.25f, -0.5f}));
}

TEST(ColorBitCrusher, HoldsEveryNthSampleAcrossBlocks) {
  struct Case {
    float setting;
    std::size_t n;
  };
  // Settings map to hold lengths: negative or zero become 1, 100 is capped at 64, and 5.9
  // truncates to 5.
  const Case cases[] = {{4.0f, 4}, {0.0f, 1}, {-3.0f, 1}, {100.0f, 64}, {5.9f, 5}, {1.0f, 1}};
  for (const Case& c : cases) {
    auto fx = prepared("bitcrusher");
    fx->set_param(0, 24.0f);
    fx->set_param(1, c.setting);
    std::vector<float> l(300), r(300);
    // At 24 bits, i/512 lies exactly on the quantisation grid, so any difference comes from the
    // hold alone.
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = r[i] = static_cast<float>(i) / 512.0f;
    const std::vector<float> in = l;
    run(*fx, l, r, 7);  // blocks that do not divide the hold length
    for (std::size_t i = 0; i < l.size(); ++i) {
      // i − i % n is the first frame of i's hold group: with n = 4, frame 7 holds in[4].
      ASSERT_EQ(l[i], in[i - i % c.n]) << "downsample " << c.setting << " frame " << i;
    }
  }
}

TEST(ColorBitCrusher, BitsAreClampedAndKeepFractions) {
  const auto crush = [](float bits, float x) {
    auto fx = prepared("bitcrusher");
    fx->set_param(0, bits);
    fx->set_param(1, 1.0f);
    std::vector<float> l = {x}, r = {x};
    run(*fx, l, r);
    return l[0];
  };
  // Bits clamp to the range 1 to 24. With NaN bits, 0.6 comes out as 1.0, the same as the one-bit
  // result.
  EXPECT_EQ(crush(0.0f, 0.4f), crush(1.0f, 0.4f));
  EXPECT_EQ(crush(40.0f, 0.1f), crush(24.0f, 0.1f));
  EXPECT_EQ(crush(NAN, 0.6f), 1.0f);
  // 2.5 bits: q = 2^1.5.
  const float q = std::exp2(1.5f);
  EXPECT_EQ(crush(2.5f, 0.3f), std::round(0.3f * q) / q);
}

}  // namespace
