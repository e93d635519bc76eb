#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "tonvel_dsp/analysis/meters/levels.hpp"
#include "tonvel_dsp/analysis/meters/true_peak.hpp"

#include "analysis/meters/true_peak_scan.hpp"
#include "tonvel_dsp/core/simd_level.hpp"

namespace {

using namespace tonvel_dsp::analysis::meters;

TEST(MetersTruePeak, EachPhaseHasUnityGain) {
  const TruePeak tp(48000.0f);
  EXPECT_TRUE(tp.active());
  for (const auto& phase : tp.taps()) {
    double sum = 0;
    for (float t : phase) sum += t;
    EXPECT_NEAR(sum, 1.0, 1e-6);
  }
  EXPECT_FALSE(TruePeak(176000.0f).active());
  EXPECT_TRUE(TruePeak(175999.0f).active());
}

TEST(MetersTruePeak, SingleSampleAndSilence) {
  std::vector<float> x(100, 0.0f);
  x[50] = 1.0f;
  EXPECT_GE(true_peak_dbtp(x, 48000.0f), 0.0f);
  EXPECT_EQ(true_peak_dbtp(x, 192000.0f), 0.0f);
  EXPECT_EQ(true_peak_dbtp(std::vector<float>(100, 0.0f), 48000.0f), -200.0f);
  EXPECT_EQ(true_peak_dbtp({}, 48000.0f), -200.0f);
  // The last sample is still seen through the interpolator thanks to the flush.
  std::vector<float> end(10, 0.0f);
  end.back() = -0.5f;
  EXPECT_GE(true_peak_dbtp(end, 48000.0f), 20.0f * std::log10(0.5f));
}

TEST(MetersTruePeak, FindsTheInterSamplePeak) {
  // A sine at fs/4 sampled 45 degrees off its crests: samples reach only
  // 0.7071 of the amplitude, the true peak is the amplitude.
  std::vector<float> x(4800);
  for (size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<float>(0.5 * std::sin(M_PI / 2.0 * static_cast<double>(i) + M_PI / 4.0));
  }
  EXPECT_NEAR(sample_peak(x), 0.5f * 0.70710678f, 1e-6f);
  EXPECT_NEAR(true_peak_dbtp(x, 48000.0f), 20.0f * std::log10(0.5f), 0.3f);
  EXPECT_NEAR(true_peak_dbtp(x, 192000.0f), 20.0f * std::log10(0.5f * 0.70710678f), 1e-4f);
}

TEST(MetersTruePeak, EveryPhaseSumsItsTapsInOrderOverTheLastSamples) {
  // The interpolation as written out plainly: each phase sums taps[i][j]
  // times the sample j steps back, j from 0, in single precision. Files
  // report true peaks, so the detector's figures must not move by a bit.
  std::vector<float> x(5000);
  uint32_t state = 12345;
  for (float& v : x) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
  TruePeak tp(44100.0f);
  float expected = 0.0f;
  for (size_t pieces : {size_t{1}, size_t{7}, size_t{4096}}) {
    TruePeak detector(44100.0f);
    for (size_t first = 0; first < x.size(); first += pieces) {
      detector.process(std::span<const float>(x).subspan(first, std::min(pieces, x.size() - first)));
    }
    if (pieces == 1) {
      for (size_t n = 0; n < x.size(); ++n) {
        expected = std::fmax(expected, std::fabs(x[n]));
        for (const auto& phase : tp.taps()) {
          float y = 0.0f;
          for (size_t j = 0; j < phase.size(); ++j) y += phase[j] * (n >= j ? x[n - j] : 0.0f);
          expected = std::fmax(expected, std::fabs(y));
        }
      }
    }
    EXPECT_EQ(detector.peak(), expected) << pieces;
  }
}

// The scan of each instruction set against the plain sums, over runs of
// every length around the vector widths, with spikes, NaN and infinities so
// that the largest value can sit in any lane or in the scalar tail.
TEST(MetersTruePeak, EveryInstructionSetFindsThePlainPeak) {
  using tonvel_dsp::core::SimdLevel;
  const TruePeak detector(48000.0f);
  const TruePeakTaps& taps = detector.taps();
  uint32_t state = 777;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  };
  for (SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!tonvel_dsp::core::simd_level_supported(level)) continue;
    for (size_t count = 0; count <= 40; ++count) {
      for (int trial = 0; trial < 20; ++trial) {
        std::vector<float> window(count + TruePeak::kTaps - 1);
        for (float& v : window) v = next();
        if (!window.empty()) {
          const size_t at = static_cast<size_t>(next() * 1000.0f + 1000.0f) % window.size();
          window[at] = trial % 5 == 0 ? NAN : trial % 7 == 0 ? -INFINITY : 8.0f * next();
        }
        const float start = trial % 3 == 0 ? 0.0f : 0.5f;
        float expected = start;
        for (size_t m = 0; m < count; ++m) {
          for (const auto& phase : taps) {
            float y = 0.0f;
            for (size_t j = 0; j < phase.size(); ++j) y += phase[j] * window[m + TruePeak::kTaps - 1 - j];
            if (std::fabs(y) > expected) expected = std::fabs(y);
          }
        }
        EXPECT_EQ(true_peak_scan(window.data(), count, taps, start, level), expected)
            << "level " << static_cast<int>(level) << ", " << count << " samples";
      }
    }
  }
}

TEST(MetersTruePeak, NanDoesNotRaiseThePeak) {
  TruePeak tp(192000.0f);
  const std::vector<float> x = {0.25f, NAN, -0.5f};
  tp.process(x);
  EXPECT_EQ(tp.peak(), 0.5f);
}

TEST(MetersLevels, EmptyAndSimpleBuffers) {
  const std::vector<float> empty;
  EXPECT_EQ(sample_peak(empty), 0.0f);
  EXPECT_EQ(rms(empty), 0.0f);
  EXPECT_EQ(dc_offset(empty), 0.0f);
  EXPECT_EQ(dc_offset(std::vector<float>(1000, 0.25f)), 0.25f);
  std::vector<float> square(1000);
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? -1.0f : 1.0f;
  EXPECT_EQ(rms(square), 1.0f);
  EXPECT_EQ(dc_offset(square), 0.0f);
  EXPECT_EQ(sample_peak(std::vector<float>{0.1f, NAN, -0.7f, 0.3f}), 0.7f);
  EXPECT_EQ(sample_peak(std::vector<float>{NAN}), 0.0f);
}

TEST(MetersLevels, SamplePeakIsFoundAtEveryPositionBesideNaN) {
  // Wherever the loudest sample sits (any lane of a group of four, or the
  // tail), and wherever a NaN sits beside it, the peak is its magnitude.
  for (size_t n = 1; n <= 13; ++n) {
    for (size_t at = 0; at < n; ++at) {
      std::vector<float> x(n);
      for (size_t i = 0; i < n; ++i) x[i] = 0.01f * static_cast<float>(i % 5) - 0.02f;
      x[at] = -0.8f;
      x[(at + 1) % n] = n > 1 ? NAN : x[at];
      ASSERT_EQ(sample_peak(x), 0.8f) << n << " samples, peak at " << at;
      x[(at + 2) % n] = INFINITY;
      if (n > 2) {
        ASSERT_EQ(sample_peak(x), INFINITY) << n << " samples, peak at " << at;
      }
    }
  }
}

}  // namespace
