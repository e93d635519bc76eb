/*
 * Tests for the state-variable filter, the one-pole smoother and the first-order all-pass. Each
 * test builds a filter, sets or pokes its public fields, runs tick on chosen input and compares
 * coefficients, states or outputs with values computed the same way here, mostly by exact float
 * equality. The Svf tests cover cutoff clamping in set, the split of one input into low, band and
 * high outputs, and flushing of non-finite state. The last test runs all three per-sample steps
 * inside an allocation counter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/filter/allpass1.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_testing/alloc_counter.hpp"

namespace {

using tonvel_dsp::filter::Allpass1;
using tonvel_dsp::filter::OnePole;
using tonvel_dsp::filter::Svf;

// Recomputes the prewarped gain g = tan(π·cutoff/rate) with the same float constant, so Svf::g can
// be compared exactly.
float svf_g(float cutoff, float rate) { return std::tan(3.1415927f * cutoff / rate); }

TEST(FilterSvf, NewUsesThousandHertzOrBelowNyquist) {
  const Svf a(48000.0f);
  EXPECT_EQ(a.g, svf_g(1000.0f, 48000.0f));
  EXPECT_EQ(a.k, 1.4144272f);
  EXPECT_EQ(a.ic1eq, 0.0f);
  EXPECT_EQ(a.ic2eq, 0.0f);
  // At a 2000 Hz rate the default 1000 Hz cutoff would sit at Nyquist, so the expected g uses the
  // upper bound 0.49·2000 = 980 Hz.
  const Svf b(2000.0f);
  EXPECT_EQ(b.g, svf_g(980.0f, 2000.0f));
}

TEST(FilterSvf, SetClampsCutoffKeepsStatesAndDerivesCoefficients) {
  Svf f(48000.0f);
  f.ic1eq = 0.5f;
  f.ic2eq = -0.25f;
  // A 1 Hz cutoff is raised to the 5 Hz lower bound, a NaN cutoff lands on the same bound, and
  // 40000 Hz is cut to 0.49·48000 = 23520 Hz; the states set above must survive every call.
  f.set(1.0f, 0.5f);
  EXPECT_EQ(f.g, svf_g(5.0f, 48000.0f));
  f.set(NAN, 0.5f);
  EXPECT_EQ(f.g, svf_g(5.0f, 48000.0f));
  f.set(40000.0f, 0.5f);
  EXPECT_EQ(f.g, svf_g(0.49f * 48000.0f, 48000.0f));
  EXPECT_EQ(f.k, 0.5f);
  EXPECT_EQ(f.a1, 1.0f / (1.0f + f.g * (f.g + f.k)));
  EXPECT_EQ(f.a2, f.g * f.a1);
  EXPECT_EQ(f.a3, f.g * f.a2);
  EXPECT_EQ(f.ic1eq, 0.5f);
  EXPECT_EQ(f.ic2eq, -0.25f);
}

// set runs on the audio thread (a patch voice retunes its filter every
// control period), so even a rate whose cutoff range is empty must not throw:
// the cutoff then takes the upper bound and the coefficients stay finite.
TEST(FilterSvf, TooLowRateNeverThrows) {
  Svf f(48000.0f);
  // Here the range 5 … 3.92 Hz is empty; g comes from the upper bound, tan(0.49π), which is large
  // but finite.
  f.sample_rate = 8.0f;  // 0.49 · rate < 5
  EXPECT_NO_THROW(f.set(100.0f, 1.0f));
  EXPECT_EQ(f.g, std::tan(3.1415927f * (0.49f * 8.0f) / 8.0f));
  EXPECT_TRUE(std::isfinite(f.a1) && std::isfinite(f.a2) && std::isfinite(f.a3));
}

TEST(FilterSvf, OutputsSplitTheSpectrum) {
  // Steady-state gains for a sine well below, at and well above the cutoff.
  const float rate = 48000.0f;
  auto gains = [&](float freq) {
    Svf f(rate);
    f.set(1000.0f, 1.4144272f);
    float lo = 0, bp = 0, hi = 0;
    // One second of sine; only the second half is measured, after the start-up transient, and the
    // peak absolute value stands for the steady-state gain.
    for (int i = 0; i < 48000; ++i) {
      const auto o = f.tick(std::sin(6.2831855f * freq * static_cast<float>(i) / rate));
      if (i >= 24000) {
        lo = std::fmax(lo, std::fabs(o.low));
        bp = std::fmax(bp, std::fabs(f.k * o.band));
        hi = std::fmax(hi, std::fabs(o.high));
      }
    }
    return std::array<float, 3>{lo, bp, hi};
  };
  const auto low = gains(50.0f);
  EXPECT_NEAR(low[0], 1.0f, 0.01f);
  EXPECT_LT(low[2], 0.01f);
  const auto mid = gains(1000.0f);
  EXPECT_NEAR(mid[1], 1.0f, 0.01f);  // unity-peak band-pass k·band
  // At the cutoff the low output is expected near 1/k ≈ 0.707.
  EXPECT_NEAR(mid[0], 0.7071f, 0.01f);
  const auto high = gains(15000.0f);
  EXPECT_NEAR(high[2], 1.0f, 0.01f);
  EXPECT_LT(high[0], 0.01f);
}

TEST(FilterSvf, NonFiniteInputIsFlushedFromState) {
  Svf f(48000.0f);
  // An infinite input must not stay in the integrators, where it would spoil every later output;
  // both states are expected back at zero.
  f.tick(INFINITY);
  EXPECT_EQ(f.ic1eq, 0.0f);
  EXPECT_EQ(f.ic2eq, 0.0f);
}

TEST(FilterOnePole, CoefficientAndStep) {
  OnePole p(1000.0f, 48000.0f);
  EXPECT_EQ(p.coefficient, 1.0f - std::exp(-6.2831855f * 1000.0f / 48000.0f));
  EXPECT_EQ(p.state, 0.0f);
  // From a zero state an input of 1 comes out as exactly the coefficient.
  EXPECT_EQ(p.tick(1.0f), p.coefficient);
  // Cutoffs of 0 and NaN give the coefficient of 0.1 Hz, and 1e6 Hz that of 0.49·rate, so the
  // cutoff is clamped to that range.
  EXPECT_EQ(OnePole(0.0f, 48000.0f).coefficient, OnePole(0.1f, 48000.0f).coefficient);
  EXPECT_EQ(OnePole(NAN, 48000.0f).coefficient, OnePole(0.1f, 48000.0f).coefficient);
  EXPECT_EQ(OnePole(1e6f, 48000.0f).coefficient, OnePole(0.49f * 48000.0f, 48000.0f).coefficient);
  p.state = 1e-21f;
  EXPECT_EQ(p.tick(0.0f), 0.0f);  // flushed
  EXPECT_EQ(p.tick(NAN), 0.0f);
}

TEST(FilterAllpass1, ClampsCoefficientAndReturnsUnflushedOutput) {
  EXPECT_EQ(Allpass1(1.5f).a, 0.999f);
  EXPECT_EQ(Allpass1(-3.0f).a, -0.999f);
  Allpass1 ap(0.5f);
  EXPECT_EQ(ap.tick(1.0f), 0.5f);  // y = x1 + a·(x - y1) = 0 + 0.5
  EXPECT_EQ(ap.x1, 1.0f);
  EXPECT_EQ(ap.y1, 0.5f);
  // Second step: y = x1 + a·(x − y1) = 1 + 0.5·(0 − 0.5) = 0.75.
  EXPECT_EQ(ap.tick(0.0f), 1.0f + 0.5f * (0.0f - 0.5f));
  Allpass1 tiny(0.0f);
  tiny.x1 = 1e-30f;
  EXPECT_EQ(tiny.tick(0.0f), 1e-30f);  // returned as computed
  EXPECT_EQ(tiny.y1, 0.0f);            // stored flushed
}

TEST(FilterAllpass1, PhaseDelay) {
  for (float a : {-0.5f, 0.0f, 0.3f, 0.9f}) {
    // At w = 0, and for negative w, the delay is the low-frequency limit (1 − a)/(1 + a); for a =
    // 0.3 that is 0.7/1.3 ≈ 0.538 samples.
    EXPECT_EQ(Allpass1::phase_delay(a, 0.0f), (1.0f - a) / (1.0f + a));
    EXPECT_EQ(Allpass1::phase_delay(a, -1.0f), (1.0f - a) / (1.0f + a));
    // Near DC the delay approaches the low-frequency limit.
    EXPECT_NEAR(Allpass1::phase_delay(a, 1e-4f), (1.0f - a) / (1.0f + a), 1e-4f);
  }
  // Measured: a sine through the all-pass lags by the phase delay.
  const float a = 0.4f;
  const float w = 0.3f;
  Allpass1 ap(a);
  const double expected = Allpass1::phase_delay(a, w);
  double cross_in = -1, cross_out = -1;
  float prev_in = 0, prev_out = 0;
  // After 1000 settling samples, the first upward zero crossing of the input is found, then the
  // next upward crossing of the output at or after it; their difference in samples is the measured
  // lag.
  for (int i = 0; i < 2000; ++i) {
    const float x = std::sin(w * static_cast<float>(i));
    const float y = ap.tick(x);
    // Linear interpolation between samples i − 1 and i places the crossing at i − x/(x − prev).
    if (i > 1000 && cross_in < 0 && prev_in < 0 && x >= 0) cross_in = i - x / (x - prev_in);
    if (cross_in >= 0 && cross_out < 0 && prev_out < 0 && y >= 0 && i >= cross_in)
      cross_out = i - y / (y - prev_out);
    prev_in = x;
    prev_out = y;
  }
  EXPECT_NEAR(cross_out - cross_in, expected, 0.05);
}

TEST(FilterSvf, PerSampleStepsDoNotAllocate) {
  Svf svf(48000.0f);
  OnePole smooth(10.0f, 48000.0f);
  Allpass1 ap(0.3f);
  // The scope counts heap allocations while it lives, so retuning the Svf each sample and ticking
  // all three filters must not allocate; acc is checked so the results are read.
  tonvel_testing::AllocationScope counter;
  float acc = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    svf.set(200.0f + static_cast<float>(i), 0.7f);
    acc += svf.tick(0.5f).band + smooth.tick(1.0f) + ap.tick(0.25f);
  }
  EXPECT_EQ(counter.allocations(), 0u);
  EXPECT_NE(acc, 0.0f);
}

}  // namespace
