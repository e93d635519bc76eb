#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "effect_registry_support.hpp"
#include "tonvel_dsp/core/noise.hpp"
#include "tonvel_dsp/effects/eq/eq.hpp"
#include "tonvel_dsp/effects/eq/filter.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_dsp/filter/biquad.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_dsp/filter/biquad_coefs.hpp"

namespace {

using tonvel_dsp::filter::Biquad;
using tonvel_dsp::filter::BiquadCoefs;
using tonvel_dsp::testing::amplitude_at;
using tonvel_dsp::testing::bit_equal;
using tonvel_dsp::testing::noise;
using tonvel_dsp::testing::prepared;
using tonvel_dsp::testing::run;
using tonvel_dsp::testing::sine;

enum : uint32_t {
  kLowCut = 0,
  kLowFreq = 1,
  kLowGain = 2,
  kMid1Freq = 3,
  kMid1Gain = 4,
  kMid1Q = 5,
  kMid2Freq = 6,
  kMid2Gain = 7,
  kMid2Q = 8,
  kHighFreq = 12,
  kHighGain = 13,
  kHighCut = 14,
};

// Whether the equaliser with one parameter changed from its default alters
// a noise signal at all.
bool changes_signal(uint32_t index, float value, float rate) {
  auto fx = prepared("eq", rate);
  fx->set_param(index, value);
  std::vector<float> l = noise(1024, 3), r = noise(1024, 4);
  const std::vector<float> in_l = l, in_r = r;
  run(*fx, l, r);
  return !bit_equal(l, in_l) || !bit_equal(r, in_r);
}

TEST(EqEffect, FlatEqualiserIsBitTransparent) {
  for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
    auto fx = prepared("eq", rate);
    std::vector<float> l = noise(5000, 1), r = noise(5000, 2);
    const std::vector<float> in_l = l, in_r = r;
    run(*fx, l, r, 61);
    EXPECT_TRUE(bit_equal(l, in_l));
    EXPECT_TRUE(bit_equal(r, in_r));
  }
}

TEST(EqEffect, BandsJoinTheChainOnlyWhenTheyActOnTheSignal) {
  struct Case {
    uint32_t index;
    float value;
    float rate;
    bool active;
  };
  const Case cases[] = {
      {kLowCut, 10.0f, 48000, false},     {kLowCut, 10.02f, 48000, true},
      {kHighCut, 22000.0f, 48000, false}, {kHighCut, 21998.0f, 48000, true},
      {kHighCut, 16000.0f, 32000, false},  // not below 0.49 · 32000 = 15680
      {kHighCut, 15000.0f, 32000, true},  {kLowGain, 0.00005f, 48000, false},
      {kLowGain, -0.001f, 48000, true},   {kMid2Gain, 0.00009f, 48000, false},
      {kMid2Gain, 0.5f, 48000, true},     {kHighGain, -0.00009f, 48000, false},
      {kHighGain, 1.0f, 48000, true},     {kMid1Freq, 500.0f, 48000, false},
      {kMid1Q, 5.0f, 48000, false},       {kHighFreq, 3000.0f, 48000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(changes_signal(c.index, c.value, c.rate), c.active)
        << "param " << c.index << " = " << c.value << " at " << c.rate;
  }
}

// A 256-sample linear coefficient ramp from the identity to the new design,
// exactly as a lone Biquad does it.
TEST(EqEffect, GainChangeGlidesOver256SamplesOntoTheExactDesign) {
  auto fx = prepared("eq");
  std::vector<float> warm_l = noise(64, 5), warm_r = noise(64, 6);
  run(*fx, warm_l, warm_r);  // flat: designs once and leaves every band out
  fx->set_param(kMid1Gain, 6.0f);
  std::vector<float> l = noise(700, 7), r = noise(700, 8);
  Biquad ref_l, ref_r;
  const BiquadCoefs target = BiquadCoefs::design(BiquadCoefs::kPeak, 300.0, 1.0, 6.0, 48000.0);
  ref_l.set_now(BiquadCoefs{});
  ref_r.set_now(BiquadCoefs{});
  ref_l.set_target(target);
  ref_r.set_target(target);
  std::vector<float> want_l = l, want_r = r;
  ref_l.process(want_l);
  ref_r.process(want_r);
  run(*fx, l, r, 100);
  EXPECT_TRUE(bit_equal(l, want_l));
  EXPECT_TRUE(bit_equal(r, want_r));
  EXPECT_EQ(ref_l.current, target);
}

TEST(EqEffect, SettingTheSameValueAgainDoesNotRestartTheRamp) {
  auto a = prepared("eq");
  auto b = prepared("eq");
  std::vector<float> l1 = noise(1000, 9), r1 = noise(1000, 10);
  std::vector<float> l2 = l1, r2 = r1;
  a->set_param(kMid2Gain, 4.0f);
  b->set_param(kMid2Gain, 4.0f);
  for (std::size_t i = 0; i < 1000; i += 100) {
    auto seg = [&](std::vector<float>& v) { return std::span<float>(v).subspan(i, 100); };
    a->process(seg(l1), seg(r1));
    // Mid-ramp repeats of the stored values: a redesign would restart the
    // ramp from where it is and change the trajectory.
    b->set_param(kMid2Gain, 4.0f);
    b->set_param(kMid2Freq, 1000.0f);
    b->process(seg(l2), seg(r2));
  }
  EXPECT_TRUE(bit_equal(l1, l2));
  EXPECT_TRUE(bit_equal(r1, r2));
}

TEST(EqEffect, BandSwitchedOffGlidesToTheIdentityAndStaysTransparent) {
  auto fx = prepared("eq");
  fx->set_param(kHighGain, 6.0f);
  std::vector<float> l = noise(512, 11), r = noise(512, 12);
  run(*fx, l, r);
  fx->set_param(kHighGain, 0.0f);
  std::vector<float> ramp_l = noise(256, 13), ramp_r = noise(256, 14);
  const std::vector<float> ramp_in = ramp_l;
  run(*fx, ramp_l, ramp_r);
  EXPECT_FALSE(bit_equal(ramp_l, ramp_in)) << "the band glides out instead of vanishing";
  // Once its state has decayed the identity band passes the signal as is
  // (its state holds only rounding residue, which the flush clears).
  std::vector<float> silence_l(48000, 0.0f), silence_r(48000, 0.0f);
  run(*fx, silence_l, silence_r);
  std::vector<float> after_l = noise(512, 15), after_r = noise(512, 16);
  const std::vector<float> after_in = after_l;
  run(*fx, after_l, after_r);
  EXPECT_TRUE(bit_equal(after_l, after_in));
}

// The equaliser's response equals the product of its bands' responses as
// designed (cookbook formulas in double), and lands on the designed gains at
// the characteristic frequencies.
TEST(EqEffect, ResponseMatchesTheDesignWithinHundredthDb) {
  constexpr double kRate = 48000.0;
  auto fx = prepared("eq", static_cast<float>(kRate));
  fx->set_param(kLowCut, 40.0f);
  fx->set_param(kLowFreq, 150.0f);
  fx->set_param(kLowGain, 4.0f);
  fx->set_param(kMid1Freq, 700.0f);
  fx->set_param(kMid1Gain, -6.0f);
  fx->set_param(kMid1Q, 2.0f);
  fx->set_param(kMid2Freq, 2500.0f);
  fx->set_param(kMid2Gain, 3.0f);
  fx->set_param(kMid2Q, 0.7f);
  fx->set_param(kHighFreq, 9000.0f);
  fx->set_param(kHighGain, -3.0f);
  fx->set_param(kHighCut, 16000.0f);
  std::vector<float> l(1 << 16, 0.0f), r(1 << 16, 0.0f);
  l[0] = 1.0f;
  run(*fx, l, r);

  // The bands as designed (float coefficients); the processed response must
  // equal their product.
  const double rate = kRate;
  const float q0 = 0.70710677f;
  const BiquadCoefs bands[] = {
      BiquadCoefs::design(BiquadCoefs::kHighPass, 40.0, q0, 0.0, rate),
      BiquadCoefs::design(BiquadCoefs::kLowShelf, 150.0, q0, 4.0, rate),
      BiquadCoefs::design(BiquadCoefs::kPeak, 700.0, 2.0, -6.0, rate),
      BiquadCoefs::design(BiquadCoefs::kPeak, 2500.0, 0.7f, 3.0, rate),
      BiquadCoefs::design(BiquadCoefs::kHighShelf, 9000.0, q0, -3.0, rate),
      BiquadCoefs::design(BiquadCoefs::kLowPass, 16000.0, q0, 0.0, rate),
  };
  const auto designed_db = [&](double f) {
    std::complex<double> h = 1.0;
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / kRate);
    for (const BiquadCoefs& b : bands) {
      h *= (double(b.b0) + double(b.b1) * z1 + double(b.b2) * z1 * z1) /
           (1.0 + double(b.a1) * z1 + double(b.a2) * z1 * z1);
    }
    return 20.0 * std::log10(std::abs(h));
  };
  // From 100 Hz up: far below a pole near z = 1 the float recursion itself
  // drifts (a lone 40 Hz high-pass is 0.1 dB off at 20 Hz), so a hundredth of
  // a dB is not meaningful there.
  for (const double f : {100.0, 150.0, 400.0, 700.0, 1000.0, 2500.0, 5000.0, 9000.0,
                         12000.0, 16000.0, 20000.0}) {
    EXPECT_NEAR(tonvel_dsp::testing::dft_gain_db(l, f, kRate), designed_db(f), 0.01) << f << " Hz";
  }
}

TEST(EqEffect, SingleBandsHitTheirDesignedGains) {
  constexpr double kRate = 48000.0;
  const double cut_db = 20.0 * std::log10(0.70710677f);  // -3.01 dB at the corner
  struct Case {
    uint32_t index[2];
    float value[2];
    double freq;
    double want_db;
  };
  const Case cases[] = {
      {{kMid1Gain, kMid1Freq}, {6.0f, 1000.0f}, 1000.0, 6.0},
      {{kMid1Gain, kMid1Q}, {-12.0f, 4.0f}, 300.0, -12.0},
      {{kLowGain, kLowFreq}, {3.0f, 100.0f}, 0.0, 3.0},
      {{kLowGain, kLowFreq}, {3.0f, 100.0f}, 100.0, 1.5},
      {{kHighGain, kHighFreq}, {-2.5f, 6000.0f}, 24000.0, -2.5},
      {{kHighGain, kHighFreq}, {-2.5f, 6000.0f}, 6000.0, -1.25},
      {{kLowCut, kLowCut}, {60.0f, 60.0f}, 60.0, cut_db},
      {{kLowCut, kLowCut}, {60.0f, 60.0f}, 24000.0, 0.0},
      {{kHighCut, kHighCut}, {3400.0f, 3400.0f}, 3400.0, cut_db},
      {{kHighCut, kHighCut}, {3400.0f, 3400.0f}, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    auto fx = prepared("eq", static_cast<float>(kRate));
    fx->set_param(c.index[0], c.value[0]);
    fx->set_param(c.index[1], c.value[1]);
    std::vector<float> l(1 << 16, 0.0f), r(1 << 16, 0.0f);
    l[0] = 1.0f;
    run(*fx, l, r);
    EXPECT_NEAR(tonvel_dsp::testing::dft_gain_db(l, c.freq, kRate), c.want_db, 0.01)
        << "param " << c.index[0] << " at " << c.freq << " Hz";
  }
}

// ---- Filter ----

enum : uint32_t { kMode = 0, kCutoff = 1, kResonance = 2, kSlope = 3 };

std::vector<float> filter_impulse_response(uint32_t mode, float cutoff, float resonance,
                                           uint32_t slope, float rate = 48000.0f) {
  auto fx = prepared("filter", rate);
  fx->set_choice(kMode, mode);
  fx->set_param(kCutoff, cutoff);
  fx->set_param(kResonance, resonance);
  fx->set_choice(kSlope, slope);
  fx->reset();  // the smoothed cutoff starts at the new value
  std::vector<float> l(1 << 15, 0.0f), r(1 << 15, 0.0f);
  l[0] = 1.0f;
  run(*fx, l, r);
  return l;
}

// Analytic response of the trapezoidal state-variable filter: the bilinear
// transform of the analogue prototype prewarped at the cutoff.
double svf_response_db(uint32_t mode, double cutoff, double q, double f, double rate,
                       int stages) {
  const double g = std::tan(M_PI * cutoff / rate);
  const std::complex<double> z = std::polar(1.0, 2.0 * M_PI * f / rate);
  const std::complex<double> s = (z - 1.0) / ((z + 1.0) * g);  // normalised to the cutoff
  const double k = 1.0 / q;
  const std::complex<double> den = s * s + k * s + 1.0;
  std::complex<double> h;
  switch (mode) {
    case 0: h = 1.0 / den; break;
    case 1: h = s * s / den; break;
    case 2: h = k * s / den; break;
    default: h = (s * s + 1.0) / den; break;
  }
  return stages * 20.0 * std::log10(std::abs(h));
}

TEST(FilterEffect, ResponseMatchesTheStateVariableDesignWithinHundredthDb) {
  struct Case {
    uint32_t mode;
    float cutoff, resonance;
    uint32_t slope;
  };
  const Case cases[] = {{0, 1000, 0.70710677f, 0}, {1, 1000, 0.70710677f, 0}, {2, 2000, 4, 0},
                        {3, 500, 1, 0},            {0, 5000, 2, 1},           {2, 1000, 0.8f, 1},
                        {1, 200, 0.5f, 1}};
  for (const Case& c : cases) {
    const std::vector<float> ir = filter_impulse_response(c.mode, c.cutoff, c.resonance, c.slope);
    for (const double ratio : {0.1, 0.5, 0.9, 1.0, 1.1, 2.0, 4.0}) {
      const double f = c.cutoff * ratio;
      const float cut = c.cutoff;
      const double want = svf_response_db(c.mode, cut, c.resonance, f, 48000.0, c.slope + 1);
      // Far down in the stop band (the notch's zero, a steep skirt) float
      // rounding dominates; a hundredth of a dB means nothing there.
      if (want < -60.0) continue;
      EXPECT_NEAR(tonvel_dsp::testing::dft_gain_db(ir, f, 48000.0), want, 0.01)
          << "mode " << c.mode << " cutoff " << c.cutoff << " at " << f << " Hz";
    }
  }
}

TEST(FilterEffect, TwoStageBandPassHasUnityGainAtTheCentre) {
  auto fx = prepared("filter");
  fx->set_choice(kMode, 2);
  fx->set_choice(kSlope, 1);
  std::vector<float> l = sine(48000, 1000.0, 48000.0, 0.5f), r = l;
  run(*fx, l, r);
  // After the transient, one second of whole periods (48 samples each).
  EXPECT_NEAR(amplitude_at(l, 24000, 24000, 1000.0, 48000.0), 0.5, 0.5 * 0.0012);
}

TEST(FilterEffect, ModesAboveThreeBehaveAsNotch) {
  const std::vector<float> notch = filter_impulse_response(3, 1500, 2, 0);
  const std::vector<float> seven = filter_impulse_response(7, 1500, 2, 0);
  EXPECT_TRUE(bit_equal(notch, seven));
  const std::vector<float> low = filter_impulse_response(0, 1500, 2, 0);
  EXPECT_FALSE(bit_equal(notch, low));
}

TEST(FilterEffect, SlopeChoicesOtherThanOneKeepOneStage) {
  EXPECT_TRUE(bit_equal(filter_impulse_response(0, 800, 1, 0), filter_impulse_response(0, 800, 1, 5)));
  EXPECT_FALSE(bit_equal(filter_impulse_response(0, 800, 1, 0), filter_impulse_response(0, 800, 1, 1)));
}

// The cutoff glides with a 5 ms one-pole: 5 ms after a jump from 1000 to
// 5000 Hz a 3 kHz low-pass is about 63 % of the way there. Observed through a
// low-pass response: the output at the new cutoff's corner grows as the
// cutoff moves up.
TEST(FilterEffect, CutoffGlidesInsteadOfJumping) {
  auto gliding = prepared("filter");
  auto fixed = prepared("filter");
  fixed->set_param(kCutoff, 5000.0f);
  fixed->reset();
  std::vector<float> warm_l = noise(4800, 31), warm_r = noise(4800, 32);
  run(*gliding, warm_l, warm_r);
  gliding->set_param(kCutoff, 5000.0f);
  std::vector<float> l1 = noise(4800, 33), r1 = noise(4800, 34), l2 = l1, r2 = r1;
  run(*gliding, l1, r1);
  run(*fixed, l2, r2);
  // Right after the change the two differ a lot; 50 ms (ten time constants)
  // later they agree closely.
  double early = 0.0, late = 0.0;
  for (std::size_t i = 0; i < 48; ++i) early = std::max(early, double(std::fabs(l1[i] - l2[i])));
  for (std::size_t i = 2400; i < 4800; ++i) late = std::max(late, double(std::fabs(l1[i] - l2[i])));
  EXPECT_GT(early, 0.05);
  EXPECT_LT(late, 0.001);
}


// The filter written the plain way, one channel and one stage at a time,
// the cutoff glided every frame and the design taken every eighth, over
// every mode and slope. The cutoff changes mid-run: far (a glide through
// the second half), or by a hair from trial 8 on, where the glide comes to
// rest a few ulps short of its target.
TEST(FilterEffect, MatchesThePlainPerChannelFormBitForBit) {
  uint32_t state = 2024;
  const auto uniform = [&state](float lo, float hi) {
    state = tonvel_dsp::core::xorshift32(state);
    return lo + (hi - lo) * tonvel_dsp::core::unit_of(state);
  };
  constexpr float kRate = 48000.0f;
  for (int trial = 0; trial < 16; ++trial) {
    const uint32_t mode = static_cast<uint32_t>(trial % 4);
    const bool two_stage = (trial / 4) % 2 == 1;
    const float cutoff = uniform(20.0f, 20000.0f);
    const float resonance = uniform(0.1f, 10.0f);
    const float later = trial >= 8 ? std::nextafter(std::nextafter(cutoff, 1e9f), 1e9f)
                                   : uniform(20.0f, 20000.0f);
    auto fx = prepared("filter", kRate);
    fx->set_choice(kMode, mode);
    fx->set_choice(kSlope, two_stage ? 1 : 0);
    fx->set_param(kCutoff, cutoff);
    fx->set_param(kResonance, resonance);
    fx->reset();

    std::vector<float> l = noise(6000, 8u + static_cast<uint32_t>(trial));
    std::vector<float> r = noise(6000, 80u + static_cast<uint32_t>(trial), 0.5f);
    std::vector<float> pl = l, pr = r;
    const size_t half = 3000;
    const size_t block = 1 + static_cast<size_t>(trial) * 13;
    std::vector<float> l1(l.begin(), l.begin() + half), r1(r.begin(), r.begin() + half);
    std::vector<float> l2(l.begin() + half, l.end()), r2(r.begin() + half, r.end());
    run(*fx, l1, r1, block);
    fx->set_param(kCutoff, later);
    run(*fx, l2, r2, block);
    l1.insert(l1.end(), l2.begin(), l2.end());
    r1.insert(r1.end(), r2.begin(), r2.end());

    const float k = 1.0f / std::fmax(resonance, 0.3f);
    tonvel_dsp::effects::Smoother glide{tonvel_dsp::effects::time_coefficient(0.005f, kRate),
                                        cutoff, cutoff};
    std::vector<tonvel_dsp::filter::Svf> stages(4, tonvel_dsp::filter::Svf(kRate));
    const auto response = [&](const tonvel_dsp::filter::SvfOutput& o) {
      switch (mode) {
        case 0: return o.low;
        case 1: return o.high;
        case 2: return o.band * k;
        default: return o.low + o.high;
      }
    };
    size_t since_block = 0;
    for (size_t i = 0; i < pl.size(); ++i) {
      if (i == half) {
        glide.target = later;
        since_block = 0;
      }
      // The design is taken at the start of each block and every eighth
      // frame after.
      const float c = glide.next();
      if (since_block % block % 8 == 0) {
        for (auto& s : stages) s.set(c, k);
      }
      since_block = (since_block + 1);
      float* const x[2] = {&pl[i], &pr[i]};
      for (size_t ch = 0; ch < 2; ++ch) {
        float y = response(stages[ch].tick(*x[ch]));
        if (two_stage) y = response(stages[2 + ch].tick(y));
        *x[ch] = y;
      }
    }
    EXPECT_TRUE(bit_equal(l1, pl) && bit_equal(r1, pr))
        << "trial " << trial << " mode " << mode << " cutoff " << cutoff;
  }
}
}  // namespace
