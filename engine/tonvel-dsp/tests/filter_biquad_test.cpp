/*
 * Tests the biquad filter and its coefficient design. BiquadCoefs::design maps a kind, frequency,
 * Q, gain in dB and sample rate to float coefficients with a0 normalized to 1. resonator builds a
 * decaying two-pole ring. Biquad filters samples with its current coefficients, which are either
 * set at once by set_now or ramped toward a target by set_target. A cookbook design carried out in
 * double and a direct-form-I loop serve as the references.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_dsp/filter/biquad.hpp"
#include "tonvel_dsp/filter/biquad_coefs.hpp"

namespace {

using tonvel_dsp::filter::Biquad;
using tonvel_dsp::filter::BiquadCoefs;

// The cookbook design carried out entirely in double, as a reference.
struct DoubleCoefs {
  // a0 is kept unnormalized, so responses divide by it instead of assuming 1.
  double b0, b1, b2, a0, a1, a2;
};

// By their formulas, kinds 0-7 are low-pass, high-pass, band-pass with a 0 dB peak, notch,
// all-pass, peak, low shelf and high shelf. A = 10^(gain/40) is the square root of the linear gain
// used by the peak and the shelves; for example, 6 dB gives A ≈ 1.413.
DoubleCoefs reference_design(int kind, double f0, double q, double gain, double rate) {
  const double w0 = 2.0 * M_PI * f0 / rate;
  const double c = std::cos(w0), s = std::sin(w0), alpha = s / (2.0 * q);
  const double A = std::pow(10.0, gain / 40.0), sa = 2.0 * std::sqrt(A) * alpha;
  switch (kind) {
    case 0: return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha};
    case 1: return {(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha};
    case 2: return {alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha};
    case 3: return {1, -2 * c, 1, 1 + alpha, -2 * c, 1 - alpha};
    case 4: return {1 - alpha, -2 * c, 1 + alpha, 1 + alpha, -2 * c, 1 - alpha};
    case 5: return {1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A};
    case 6:
      return {A * ((A + 1) - (A - 1) * c + sa), 2 * A * ((A - 1) - (A + 1) * c),
              A * ((A + 1) - (A - 1) * c - sa), (A + 1) + (A - 1) * c + sa,
              -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - sa};
    default:
      return {A * ((A + 1) + (A - 1) * c + sa), -2 * A * ((A - 1) + (A + 1) * c),
              A * ((A + 1) + (A - 1) * c - sa), (A + 1) - (A - 1) * c + sa,
              2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - sa};
  }
}

// Evaluates H at z = e^(jω) with ω = 2πf/rate, where z1 = z^-1 and z2 = z^-2, and returns |H| in
// dB. Passing a0 = 1 evaluates the normalized float coefficients the same way.
double magnitude_db(double b0, double b1, double b2, double a0, double a1, double a2, double f,
                    double rate) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / rate);
  const std::complex<double> z2 = z1 * z1;
  return 20.0 * std::log10(std::abs((b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2)));
}

TEST(FilterBiquadCoefs, ResponsesMatchDoubleDesignWithinHundredthDb) {
  struct Case {
    int kind;
    double freq, q, gain;
  };
  const Case cases[] = {
      {0, 1000, 0.707, 0},  {0, 100, 2.0, 0},     {0, 8000, 0.5, 0},   {1, 1000, 0.707, 0},
      {1, 60, 0.9, 0},      {2, 2000, 1.5, 0},    {2, 300, 4.0, 0},    {3, 1000, 2.0, 0},
      {4, 3000, 0.7, 0},    {5, 1000, 1.0, 6},    {5, 200, 3.0, -9},   {5, 12000, 0.5, 12},
      {6, 200, 0.707, 6},   {6, 500, 1.0, -12},   {7, 5000, 0.707, 6}, {7, 3000, 0.5, -6},
  };
  // At the audio rates of the system. (At 96 kHz a 60 Hz high-pass already
  // drifts by 0.03 dB at 20 Hz: its a1 sits so close to -2 that float
  // coefficients cannot hold the design more finely.)
  for (const double rate : {44100.0, 48000.0}) {
    for (const Case& c : cases) {
      const BiquadCoefs got = BiquadCoefs::design(static_cast<uint8_t>(c.kind), c.freq, c.q,
                                                  c.gain, rate);
      const DoubleCoefs ref = reference_design(c.kind, c.freq, c.q, c.gain, rate);
      // The sweep steps up by 5% from 20 Hz, giving 142 frequencies up to 20 kHz.
      for (double f = 20.0; f <= 20000.0; f *= 1.05) {
        const double want = magnitude_db(ref.b0, ref.b1, ref.b2, ref.a0, ref.a1, ref.a2, f, rate);
        const double have = magnitude_db(got.b0, got.b1, got.b2, 1.0, got.a1, got.a2, f, rate);
        // Notch depths are not meaningful in dB; compare them where the
        // reference is above -40 dB.
        if (want < -40.0) continue;
        EXPECT_NEAR(have, want, 0.01) << "kind " << c.kind << " at " << c.freq << " Hz, rate "
                                      << rate << ", f " << f;
      }
    }
  }
}

TEST(FilterBiquad, ProcessedSineFollowsTheDesignedResponse) {
  const double rate = 48000.0;
  const BiquadCoefs c = BiquadCoefs::design(BiquadCoefs::kPeak, 1000.0, 1.0, 6.0, rate);
  const DoubleCoefs ref = reference_design(5, 1000.0, 1.0, 6.0, rate);
  for (double f : {100.0, 700.0, 1000.0, 5000.0}) {
    Biquad bq;
    bq.set_now(c);
    std::vector<float> x(48000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * f * i / rate));
    bq.process(x);
    double sum = 0.0;  // RMS over the settled second half
    for (size_t i = 24000; i < x.size(); ++i) sum += double(x[i]) * x[i];
    // The second half of the one-second run is past the transient. Its RMS divided by the input
    // sine's RMS, 0.5/√2, gives the gain that processing actually applied.
    const double gain_db = 20.0 * std::log10(std::sqrt(sum / 24000.0) / (0.5 / std::sqrt(2.0)));
    EXPECT_NEAR(gain_db, magnitude_db(ref.b0, ref.b1, ref.b2, ref.a0, ref.a1, ref.a2, f, rate), 0.01)
        << f;
  }
}

// Equal outputs show how design treats out-of-range input. Frequency 0 and NaN act as 1 Hz, 30 kHz
// acts as 0.49·rate, Q 0 acts as 0.05, and kinds 8 and 255 act as the high shelf, kind 7.
TEST(FilterBiquadCoefs, ClampsFrequencyAndQ) {
  const double rate = 48000.0;
  EXPECT_EQ(BiquadCoefs::design(0, 0.0, 0.7, 0, rate), BiquadCoefs::design(0, 1.0, 0.7, 0, rate));
  EXPECT_EQ(BiquadCoefs::design(0, NAN, 0.7, 0, rate), BiquadCoefs::design(0, 1.0, 0.7, 0, rate));
  EXPECT_EQ(BiquadCoefs::design(1, 30000.0, 0.7, 0, rate),
            BiquadCoefs::design(1, 0.49 * rate, 0.7, 0, rate));
  EXPECT_EQ(BiquadCoefs::design(2, 1000.0, 0.0, 0, rate),
            BiquadCoefs::design(2, 1000.0, 0.05, 0, rate));
  EXPECT_EQ(BiquadCoefs::design(8, 1000.0, 0.7, 3, rate),
            BiquadCoefs::design(7, 1000.0, 0.7, 3, rate));
  EXPECT_EQ(BiquadCoefs::design(255, 1000.0, 0.7, 3, rate),
            BiquadCoefs::design(7, 1000.0, 0.7, 3, rate));
}

// At 0 dB, A = 1, so the peak and shelf numerators equal their denominators and the filter passes
// the signal unchanged.
TEST(FilterBiquadCoefs, ZeroGainPeakAndShelvesAreIdentity) {
  for (uint8_t kind : {5, 6, 7}) {
    const BiquadCoefs c = BiquadCoefs::design(kind, 1000.0, 0.9, 0.0, 48000.0);
    // b = a up to rounding: b0 = 1, b1 = a1, b2 = a2.
    EXPECT_NEAR(c.b0, 1.0f, 1e-6f) << int(kind);
    EXPECT_NEAR(c.b1, c.a1, 1e-6f) << int(kind);
    EXPECT_NEAR(c.b2, c.a2, 1e-6f) << int(kind);
  }
}

// 6.907755 is ln(1000), so r^(t60·rate) = 1/1000, a 60 dB drop over t60 seconds. The poles lie at
// radius r and angle 2πf/rate, and b1 = 0 with b2 = -b0 puts zeros at DC and at Nyquist.
TEST(FilterBiquadCoefs, Resonator) {
  const float rate = 48000.0f;
  const BiquadCoefs c = BiquadCoefs::resonator(440.0f, 1.5f, rate);
  const float r = std::exp(-6.907755f / (1.5f * rate));
  EXPECT_EQ(c.b0, 1.0f - r);
  EXPECT_EQ(c.b1, 0.0f);
  EXPECT_EQ(c.b2, -(1.0f - r));
  EXPECT_EQ(c.a1, -2.0f * r * std::cos(6.2831855f * 440.0f / rate));
  EXPECT_EQ(c.a2, r * r);
  // A decay time of 0 acts as 0.0001 s, frequency 0 as 1 Hz, and 1 MHz as 0.49·rate.
  EXPECT_EQ(BiquadCoefs::resonator(440.0f, 0.0f, rate),
            BiquadCoefs::resonator(440.0f, 0.0001f, rate));
  EXPECT_EQ(BiquadCoefs::resonator(0.0f, 1.0f, rate), BiquadCoefs::resonator(1.0f, 1.0f, rate));
  EXPECT_EQ(BiquadCoefs::resonator(1e6f, 1.0f, rate),
            BiquadCoefs::resonator(0.49f * rate, 1.0f, rate));

  // Its ringing falls by 60 dB in t60.
  Biquad ring;
  ring.set_now(BiquadCoefs::resonator(1000.0f, 0.1f, rate));
  std::vector<float> x(9600, 0.0f);
  x[0] = 1.0f;
  ring.process(x);
  // Takes the largest absolute sample over 200 samples, so the measure does not depend on where
  // the 1 kHz cycles peak.
  auto peak = [&](size_t from) {
    float m = 0.0f;
    for (size_t i = from; i < from + 200; ++i) m = std::fmax(m, std::fabs(x[i]));
    return m;
  };
  // With t60 = 0.1 s at 48 kHz the decay spans 4800 samples, so the window 4800 samples later must
  // be 60 dB down.
  EXPECT_NEAR(20.0 * std::log10(peak(4800 + 100) / peak(100)), -60.0, 0.5);
}

// set_target ramps over 256 samples with per-sample steps of (target - current)·2^-8, and ramp
// counts down once per sample. After 255 samples one step is left, and the last sample must make
// current exactly equal to target, not merely close to it.
TEST(FilterBiquad, RampLandsExactlyOnTargetAfter256Samples) {
  Biquad bq;
  bq.set_now(BiquadCoefs::design(0, 500.0, 0.7, 0, 48000.0));
  const BiquadCoefs target = BiquadCoefs::design(1, 3000.0, 2.0, 0, 48000.0);
  bq.set_target(target);
  EXPECT_EQ(bq.ramp, 256u);
  EXPECT_EQ(bq.steps.b0, (target.b0 - bq.current.b0) * 0.00390625f);
  std::vector<float> block(255, 0.25f);
  bq.process(block);
  EXPECT_NE(bq.current, target);
  EXPECT_EQ(bq.ramp, 1u);
  float one = 0.25f;
  bq.process(std::span<float>(&one, 1));
  EXPECT_EQ(bq.current, target);
  EXPECT_EQ(bq.ramp, 0u);
}

// The output must follow the recurrence y = b0·x + b1·x1 + b2·x2 - a1·y1 - a2·y2, computed here in
// double. The two forms round differently, hence the 1e-6 tolerance.
TEST(FilterBiquad, ProcessIsTransposedDirectFormTwo) {
  Biquad bq;
  const BiquadCoefs c{0.5f, 0.25f, 0.125f, -0.3f, 0.2f};
  bq.set_now(c);
  std::vector<float> x = {1.0f, -0.5f, 0.25f, 2.0f, 0.0f, 0.0f};
  const std::vector<float> input = x;
  bq.process(x);
  // Direct form I reference
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double y = c.b0 * input[i] + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    EXPECT_NEAR(x[i], y, 1e-6) << i;
    x2 = x1, x1 = input[i], y2 = y1, y1 = y;
  }
}

// The NaN itself reaches the output. Only the state is cleared, so later samples come out finite.
TEST(FilterBiquad, NanInputIsFlushedFromState) {
  Biquad bq;
  bq.set_now(BiquadCoefs::design(0, 1000.0, 0.7, 0, 48000.0));
  float s[3] = {1.0f, NAN, 1.0f};
  bq.process(s);
  EXPECT_TRUE(std::isnan(s[1]));
  // The NaN sample left both states at 0, so the next output is b0 · x.
  EXPECT_EQ(s[2], bq.current.b0 * 1.0f);
}

// set_target is called inside the counted scope too, so starting a ramp must not allocate either.
TEST(FilterBiquad, ProcessDoesNotAllocate) {
  Biquad bq;
  bq.set_now(BiquadCoefs::design(5, 1000.0, 0.7, 6, 48000.0));
  std::vector<float> block(512, 0.5f);
  tonvel_testing::AllocationScope counter;
  bq.set_target(BiquadCoefs::design(5, 2000.0, 0.7, -6, 48000.0));
  bq.process(block);
  EXPECT_EQ(counter.allocations(), 0u);
}

}  // namespace
