/*
 * Tests Oscillator, which keeps a phase in [0, 1). set_freq turns hertz into a per-sample
 * increment clamped to [0, 0.49], and set_pulse_width clamps to [0.02, 0.98]. tick_pm returns the
 * shape's value at the current phase and then advances by the increment, wrapping once. The second
 * half checks the four-lane forms OscillatorLanes, increment_lanes and SvfLanes against four
 * scalar Oscillator or Svf objects, comparing bit patterns.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_dsp/osc/oscillator.hpp"
#include "tonvel_dsp/osc/oscillator_lanes.hpp"

namespace {

using tonvel_dsp::osc::Oscillator;

// Only shape, increment and width are set. The phase keeps its default, which the tests below
// treat as 0.
Oscillator make(uint8_t shape, float increment, float width = 0.5f) {
  Oscillator o;
  o.shape = shape;
  o.increment = increment;
  o.pulse_width = width;
  return o;
}

TEST(OscOscillator, SetFreqClampsIncrement) {
  struct Case {
    float freq;
    float expected;
  };
  // 480/48000 = 0.01. 30000/48000 = 0.625 and infinity are both capped at 0.49. Negative and NaN
  // frequencies give 0.
  const Case cases[] = {
      {480.0f, 0.01f}, {30000.0f, 0.49f}, {-100.0f, 0.0f}, {NAN, 0.0f}, {INFINITY, 0.49f}};
  for (const Case& c : cases) {
    Oscillator o;
    o.sample_rate = 48000.0f;
    o.set_freq(c.freq);
    EXPECT_EQ(o.increment, c.expected) << c.freq;
  }
}

// A negative frequency gives increment 0, so ten ticks leave the phase where it was.
TEST(OscOscillator, NegativeFrequencyStopsThePhase) {
  Oscillator o;
  o.phase = 0.25f;
  o.set_freq(-5.0f);
  for (int i = 0; i < 10; ++i) o.tick_pm();
  EXPECT_EQ(o.phase, 0.25f);
}

TEST(OscOscillator, SetPulseWidthClamps) {
  Oscillator o;
  o.set_pulse_width(0.0f);
  EXPECT_EQ(o.pulse_width, 0.02f);
  o.set_pulse_width(1.0f);
  EXPECT_EQ(o.pulse_width, 0.98f);
  o.set_pulse_width(0.3f);
  EXPECT_EQ(o.pulse_width, 0.3f);
}

TEST(OscOscillator, TickReturnsCurrentPhaseThenAdvancesWithOneWrap) {
  Oscillator o = make(Oscillator::kSine, 0.25f);
  EXPECT_EQ(o.tick_pm(), 0.0f);  // sin(0)
  EXPECT_EQ(o.phase, 0.25f);
  EXPECT_EQ(o.tick_pm(), std::sin(6.2831855f * 0.25f));
  // 0.9 + 0.25 = 1.15 wraps once to 0.15. The subtraction rounds, so only a float-near match is
  // expected.
  o.phase = 0.9f;
  o.tick_pm();
  EXPECT_FLOAT_EQ(o.phase, 0.15f);
}

TEST(OscOscillator, SawStartsAtZeroAndStaysInRange) {
  Oscillator o = make(Oscillator::kSaw, 0.01f);
  EXPECT_EQ(o.tick_pm(), 0.0f);  // naive -1 plus the step correction +1
  for (int i = 0; i < 1000; ++i) {
    const float v = o.tick_pm();
    // The small margin past ±1 allows for rounding in the step correction.
    EXPECT_GE(v, -1.0001f);
    EXPECT_LE(v, 1.0001f);
  }
}

TEST(OscOscillator, SquareEqualsPulseOfHalfWidth) {
  Oscillator sq = make(Oscillator::kSquare, 0.013f);
  Oscillator pu = make(Oscillator::kPulse, 0.013f, 0.5f);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(sq.tick_pm(), pu.tick_pm()) << i;
}

// With increment 0.0123, 100000 samples cover about 1230 periods. A mean within 1e-3 of zero for
// widths 0.1 to 0.9 shows the pulse is centred however wide it is, not a fixed ±1 duty cycle.
TEST(OscOscillator, PulseOfAnyWidthHasZeroMean) {
  for (float width : {0.1f, 0.3f, 0.9f}) {
    Oscillator o = make(Oscillator::kPulse, 0.0123f, width);
    double sum = 0.0;
    for (int i = 0; i < 100000; ++i) sum += o.tick_pm();
    EXPECT_NEAR(sum / 100000.0, 0.0, 1e-3) << width;
  }
}

TEST(OscOscillator, ShapesAboveFourArePulses) {
  Oscillator a = make(Oscillator::kPulse, 0.02f, 0.2f);
  // Shape 200 must match kPulse sample for sample.
  Oscillator b = make(200, 0.02f, 0.2f);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(a.tick_pm(), b.tick_pm());
}

TEST(OscOscillator, TrianglePeaksAtPhaseZeroAndTroughsAtHalf) {
  Oscillator o = make(Oscillator::kTriangle, 0.001f);
  o.phase = 0.25f;
  EXPECT_NEAR(o.tick_pm(), 0.0f, 1e-6f);
  o.phase = 0.5f;
  EXPECT_NEAR(o.tick_pm(), -1.0f, 2e-3f);  // the other corner's correction
  o.phase = 0.1f;
  // Between the corners the shape follows 1 − 4·phase: phase 0.1 gives 0.6 and phase 0.25 gives 0.
  EXPECT_NEAR(o.tick_pm(), 0.6f, 1e-5f);
  // Near phase 0 the corner is rounded by the ramp correction, staying below 1.
  o.phase = 0.0f;
  const float top = o.tick_pm();
  EXPECT_LT(top, 1.0f);
  EXPECT_GT(top, 0.99f);
}

// Four oscillators of each shape in lanes, with increments from standstill
// to the limit and pulse widths at both ends, tick as four scalar ones, bit
// for bit, through many wraps (the polyBLEP corrections included).
TEST(OscOscillator, LanesTickAsScalarOscillators) {
  // Increments run from standstill to the 0.49 limit, and widths sit at both clamps.
  const float increments[4] = {0.0f, 0.0013f, 0.1234f, 0.49f};
  const float widths[4] = {0.02f, 0.3f, 0.5f, 0.98f};
  for (uint8_t shape = 0; shape <= 5; ++shape) {
    Oscillator scalar[4];
    tonvel_dsp::osc::OscillatorLanes lanes;
    lanes.shape = shape;
    for (int j = 0; j < 4; ++j) {
      scalar[j] = make(shape, increments[j], widths[j]);
      // The lanes start at phases 0, 0.25, 0.5 and 0.75, so each is at a different point of its
      // cycle.
      scalar[j].phase = 0.25f * static_cast<float>(j);
      lanes.phase[j] = scalar[j].phase;
      lanes.increment[j] = increments[j];
      lanes.pulse_width[j] = widths[j];
    }
    for (int i = 0; i < 3000; ++i) {
      const tonvel_dsp::core::Lanes out = lanes.tick_pm();
      for (int j = 0; j < 4; ++j) {
        const float want = scalar[j].tick_pm();
        ASSERT_EQ(std::bit_cast<uint32_t>(out[j]), std::bit_cast<uint32_t>(want))
            << "shape " << int{shape} << ", lane " << j << ", sample " << i;
      }
    }
  }
}

// increment_lanes gives set_freq's increment at each lane's rate: in range,
// past the 0.49 limit, negative, NaN and infinite frequencies.
TEST(OscOscillator, IncrementLanesMatchSetFreq) {
  const float inf = std::numeric_limits<float>::infinity();
  // At 48 kHz, 23520 Hz gives exactly 0.49, and 23520.004 Hz lies just past it. 1e-40 is a
  // subnormal float, and -0.0 checks the sign of zero.
  const float freqs[] = {0.0f,   -0.0f,  440.0f, 1234.567f, 23520.0f, 23520.004f, 30000.0f,
                         -5.0f, -inf,   inf,    std::numeric_limits<float>::quiet_NaN(), 1e-40f};
  const float rates[4] = {48000.0f, 44100.0f, 96000.0f, 8000.0f};
  for (float f : freqs) {
    // Every lane gets the same frequency but its own sample rate, so the scalar oscillator for
    // lane j uses rates[j].
    const tonvel_dsp::core::Lanes inc =
        tonvel_dsp::osc::increment_lanes(tonvel_dsp::core::all_lanes(f), tonvel_dsp::core::Lanes{
            rates[0], rates[1], rates[2], rates[3]});
    for (int j = 0; j < 4; ++j) {
      Oscillator o;
      o.sample_rate = rates[j];
      o.set_freq(f);
      EXPECT_EQ(std::bit_cast<uint32_t>(inc[j]), std::bit_cast<uint32_t>(o.increment))
          << f << " Hz at " << rates[j];
    }
  }
}

// Four filters in lanes, each at its own cutoff and damping and fed its own
// signal, tick as four scalar filters, bit for bit.
TEST(OscOscillator, FilterLanesTickAsScalarFilters) {
  tonvel_dsp::filter::Svf scalar[4];
  tonvel_dsp::filter::SvfLanes lanes;
  Oscillator source[4];
  for (int j = 0; j < 4; ++j) {
    // Cutoffs are 30·9^j = 30, 270, 2430 and 21870, with second arguments 0.2, 0.7, 1.2 and 1.7.
    scalar[j].set(30.0f * std::pow(9.0f, static_cast<float>(j)), 0.2f + 0.5f * static_cast<float>(j));
    // The lane filter copies the scalar filter's coefficients k, a1, a2 and a3, so both forms run
    // from identical values.
    lanes.k[j] = scalar[j].k;
    lanes.a1[j] = scalar[j].a1;
    lanes.a2[j] = scalar[j].a2;
    lanes.a3[j] = scalar[j].a3;
    source[j] = make(Oscillator::kSaw, 0.003f * static_cast<float>(j + 1));
  }
  for (int i = 0; i < 3000; ++i) {
    tonvel_dsp::core::Lanes x{};
    // The saw sources run at increments 0.003 to 0.012. The same inputs x feed both filter forms.
    for (int j = 0; j < 4; ++j) x[j] = source[j].tick_pm();
    const auto out = lanes.tick(x);
    for (int j = 0; j < 4; ++j) {
      const auto want = scalar[j].tick(x[j]);
      ASSERT_EQ(std::bit_cast<uint32_t>(out.low[j]), std::bit_cast<uint32_t>(want.low)) << j << " " << i;
      ASSERT_EQ(std::bit_cast<uint32_t>(out.band[j]), std::bit_cast<uint32_t>(want.band)) << j << " " << i;
      ASSERT_EQ(std::bit_cast<uint32_t>(out.high[j]), std::bit_cast<uint32_t>(want.high)) << j << " " << i;
    }
  }
}

}  // namespace
