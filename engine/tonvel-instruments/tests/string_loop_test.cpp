// The waveguide string: analytic tuning (read delay plus the filters' phase
// delays make one period), the 60 dB decay of the fundamental in t60, the
// playable range, and the flush of what is written into the line.

#include "engines/common/string_loop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tonvel_dsp/analysis/measure/pitch.hpp"
#include "tonvel_dsp/filter/allpass1.hpp"

namespace tonvel_instruments::engines::common {
namespace {

constexpr float kRate = 48000.0f;

StringLoop loop_at(float freq, float loss, float dispersion, float t60) {
  StringLoop s(2408, kRate);
  s.loss = loss;
  s.dispersion.a = dispersion;
  s.t60 = t60;
  s.retune(freq);
  return s;
}

// Phase delays of the loss filter and the all-pass at the loop's fundamental.
float filter_phase_delays(const StringLoop& s) {
  const float w = 6.2831855f * s.freq / s.rate;
  const float c = s.loss;
  const float p1 = std::atan2(c * std::sin(w), 1.0f - c + c * std::cos(w)) / w;
  const float p2 =
      s.dispersion.a != 0.0f ? tonvel_dsp::filter::Allpass1::phase_delay(s.dispersion.a, w) : 0.0f;
  return p1 + p2;
}

// Rings the loop after one period of a sine at its frequency.
std::vector<float> ring(StringLoop& s, size_t frames) {
  std::vector<float> out(frames);
  const float period = s.rate / s.freq;
  for (size_t i = 0; i < frames; ++i) {
    const float x = static_cast<float>(i) < period
                        ? std::sin(6.2831855f * static_cast<float>(i) / period)
                        : 0.0f;
    out[i] = s.tick(x);
  }
  return out;
}

float rms(const std::vector<float>& x, size_t from, size_t count) {
  double sum = 0.0;
  for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(x[i]) * x[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

TEST(StringLoop, DelayAndPhaseDelaysMakeOnePeriod) {
  struct Case {
    float freq, loss, dispersion;
  };
  for (const Case& c : std::vector<Case>{{220, 0.3f, 0.0f},
                                         {220, 0.004f, -0.06f},
                                         {440, 0.5f, -0.6f},
                                         {55, 0.12f, -0.12f},
                                         {3000, 0.2f, -0.3f},
                                         {11990, 0.004f, 0.0f}}) {
    const StringLoop s = loop_at(c.freq, c.loss, c.dispersion, 2.0f);
    EXPECT_NEAR(s.delay + filter_phase_delays(s), kRate / c.freq, 2e-3f)
        << c.freq << " " << c.loss << " " << c.dispersion;
    EXPECT_GE(s.delay, 2.0f);
  }
  // 220 Hz at 48 kHz: 218.18 samples in all.
  const StringLoop s = loop_at(220, 0.3f, 0.0f, 2.0f);
  EXPECT_NEAR(s.delay + filter_phase_delays(s), 218.1818f, 1e-3f);
}

TEST(StringLoop, RingsAtItsFrequency) {
  for (const float f : {110.0f, 440.0f, 1318.5f}) {
    for (const float a : {0.0f, -0.12f, -0.6f}) {
      StringLoop s = loop_at(f, 0.1f, a, 3.0f);
      const auto out = ring(s, 12000);
      const auto est = tonvel_dsp::analysis::measure::estimate_pitch(
          std::span(out).subspan(2000, 8192), kRate, 50.0f, 2000.0f);
      ASSERT_TRUE(est.has_value()) << f << " " << a;
      EXPECT_NEAR(1200.0f * std::log2(est->frequency / f), 0.0f, 2.0f) << f << " " << a;
    }
  }
}

TEST(StringLoop, FundamentalFallsSixtyDecibelsInT60) {
  for (const float loss : {0.004f, 0.3f}) {
    StringLoop s = loop_at(220.0f, loss, -0.06f, 1.0f);
    const auto out = ring(s, 40000);
    // Windows of whole periods, half a second apart: 30 dB.
    const auto window = static_cast<size_t>(std::lround(20 * kRate / s.freq));
    const float early = rms(out, 4800, window);
    const float late = rms(out, 4800 + 24000, window);
    EXPECT_NEAR(20.0f * std::log10(late / early), -30.0f, 0.5f) << loss;
  }
}

TEST(StringLoop, FrequencyIsLimitedToThePlayableRange) {
  StringLoop s(2408, kRate);  // a 4096-sample line
  EXPECT_EQ(s.line.size(), 4096u);
  s.retune(30000.0f);
  EXPECT_EQ(s.freq, kRate / 4.0f);
  EXPECT_GE(s.delay, 2.0f);
  s.retune(1.0f);
  EXPECT_EQ(s.freq, kRate / 4088.0f);
  EXPECT_NEAR(s.freq, 11.74f, 0.01f);
  // The longest delay still leaves room for the interpolation taps.
  EXPECT_LE(s.delay + 3.0f, static_cast<float>(s.line.size()));
  s.retune(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(s.freq, kRate / 4088.0f);
}

TEST(StringLoop, GainNeverExceedsOne) {
  // An endless t60 asks for more than unity; the loop stays passive.
  StringLoop s = loop_at(440.0f, 0.5f, 0.0f, 1e9f);
  EXPECT_EQ(s.gain, 1.0f);
}

TEST(StringLoop, WrittenSamplesAreFlushed) {
  StringLoop s = loop_at(440.0f, 0.1f, -0.1f, 2.0f);
  s.tick(std::numeric_limits<float>::quiet_NaN());
  s.tick(1e-25f);
  for (float x : s.line.buffer) EXPECT_EQ(x, 0.0f);
  for (int i = 0; i < 2000; ++i) EXPECT_TRUE(std::isfinite(s.tick(0.0f)));
}

TEST(StringLoop, ClearKeepsTheTuning) {
  StringLoop s = loop_at(440.0f, 0.1f, -0.1f, 2.0f);
  ring(s, 500);
  const float delay = s.delay;
  s.clear();
  EXPECT_EQ(s.last, 0.0f);
  EXPECT_EQ(s.dispersion.x1, 0.0f);
  EXPECT_EQ(s.dispersion.y1, 0.0f);
  for (float x : s.line.buffer) EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(s.delay, delay);
}

}  // namespace
}  // namespace tonvel_instruments::engines::common
