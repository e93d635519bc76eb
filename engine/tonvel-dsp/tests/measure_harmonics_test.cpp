#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/analysis/measure/harmonics.hpp"

namespace {

using tonvel_dsp::analysis::measure::analyze_harmonics;

std::vector<float> tone(double f0, const std::vector<double>& amps, size_t n, double rate,
                        double inharmonicity = 0.0) {
  std::vector<float> x(n, 0.0f);
  for (size_t k = 1; k <= amps.size(); ++k) {
    const double fk = f0 * k * std::sqrt(1.0 + inharmonicity * k * k);
    for (size_t i = 0; i < n; ++i) x[i] += static_cast<float>(amps[k - 1] * std::sin(2 * M_PI * fk * i / rate));
  }
  return x;
}

TEST(MeasureHarmonics, PureSine) {
  const float rate = 48000.0f;
  // At -26 dBFS the rounding noise of the float spectrum stays below the
  // -150 dB at which a peak counts as a harmonic.
  const auto x = tone(440.0, {0.05}, 8192, rate);
  const auto h = analyze_harmonics(x, 8, 8192, rate, 440.0f);
  ASSERT_EQ(h.harmonics.size(), 8u);
  EXPECT_EQ(h.harmonics[0].number, 1u);
  EXPECT_NEAR(h.harmonics[0].measured, 440.0f, 0.5f);
  EXPECT_NEAR(h.harmonics[0].level_db, 20.0f * std::log10(0.05f), 0.05f);
  EXPECT_NEAR(h.harmonics[0].deviation_cents, 0.0f, 1e-3f);
  EXPECT_NEAR(h.fundamental, 440.0f, 0.5f);
  EXPECT_LT(h.thd_percent, 0.01f);
  EXPECT_EQ(h.inharmonicity, 0.0f);
  for (size_t i = 1; i < h.harmonics.size(); ++i) {
    EXPECT_EQ(h.harmonics[i].number, i + 1);
    EXPECT_EQ(h.harmonics[i].level_db, -200.0f) << i;
    EXPECT_EQ(h.harmonics[i].measured, h.harmonics[i].expected);
  }
}

// At 388 Hz the search ranges of harmonics 20 (7450…8070 Hz) and 21
// (7822…8474 Hz) overlap. One partial at 8000 Hz lies in both: it is the
// 20th harmonic's; the 21st finds at most the window's faint side lobes,
// and the distortion counts the partial once.
TEST(MeasureHarmonics, APeakServesOneHarmonicAtMost) {
  const float rate = 48000.0f;
  auto x = tone(388.0, {0.5}, 32768, rate);
  for (size_t i = 0; i < x.size(); ++i) x[i] += static_cast<float>(0.05 * std::sin(2 * M_PI * 8000.0 * i / rate));
  const auto h = analyze_harmonics(x, 32, 32768, rate, 388.0f);
  ASSERT_GE(h.harmonics.size(), 21u);
  EXPECT_NEAR(h.harmonics[19].measured, 8000.0f, 1.0f);
  EXPECT_NEAR(h.harmonics[19].level_db, 20.0f * std::log10(0.05f), 0.1f);
  EXPECT_GT(std::fabs(h.harmonics[20].measured - 8000.0f), 5.0f);
  for (size_t i = 1; i < h.harmonics.size(); ++i) {
    if (i == 19) continue;
    EXPECT_LT(h.harmonics[i].level_db, -90.0f) << i + 1;
  }
  // One partial at a tenth of the fundamental: 10 %.
  EXPECT_NEAR(h.thd_percent, 10.0f, 0.1f);
}

TEST(MeasureHarmonics, DistortionFigures) {
  const float rate = 48000.0f;
  // Harmonic 2 at 10% and 3 at 5% of the fundamental: THD = sqrt(0.01 + 0.0025).
  const auto x = tone(500.0, {0.8, 0.08, 0.04}, 16384, rate);
  const auto h = analyze_harmonics(x, 5, 16384, rate, 500.0f);
  ASSERT_EQ(h.harmonics.size(), 5u);
  EXPECT_NEAR(h.harmonics[1].level_db, 20.0f * std::log10(0.08f), 0.05f);
  EXPECT_NEAR(h.harmonics[2].level_db, 20.0f * std::log10(0.04f), 0.05f);
  EXPECT_NEAR(h.thd_percent, 100.0f * std::sqrt(0.0125f), 0.05f);
  EXPECT_GE(h.thd_n_percent, h.thd_percent * 0.7f);
  EXPECT_LT(h.noise_db, -80.0f);  // window leakage of the off-bin tones
}

TEST(MeasureHarmonics, NoiseRaisesThdPlusNoise) {
  const float rate = 48000.0f;
  auto x = tone(1000.0, {0.5}, 8192, rate);
  uint32_t s = 99;
  for (float& v : x) {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    v += 0.01f * (static_cast<float>(s >> 8) / 16777216.0f - 0.5f);
  }
  const auto h = analyze_harmonics(x, 4, 8192, rate, 1000.0f);
  EXPECT_GT(h.noise_db, -120.0f);
  EXPECT_GT(h.thd_n_percent, 0.1f);
}

TEST(MeasureHarmonics, InharmonicityOfAStiffString) {
  const float rate = 48000.0f;
  const double B = 0.0004;
  const auto x = tone(110.0, {0.5, 0.3, 0.2, 0.15, 0.1, 0.08}, 32768, rate, B);
  const auto h = analyze_harmonics(x, 6, 32768, rate, 110.0f);
  EXPECT_NEAR(h.inharmonicity, B, B * 0.1);
  EXPECT_GT(h.harmonics[5].deviation_cents, 5.0f);
}

TEST(MeasureHarmonics, StopsWithinFourBinsOfNyquist) {
  const float rate = 48000.0f;
  const auto x = tone(5000.0, {0.5}, 1024, rate);
  const auto h = analyze_harmonics(x, 32, 1024, rate, 5000.0f);
  // bw = 46.875 Hz: 5000·k must stay below 24000 - 187.5, so k <= 4.
  EXPECT_EQ(h.harmonics.size(), 4u);
}

TEST(MeasureHarmonics, EmptySearchRangeIsNotFoundAndReadsNothingPastTheSpectrum) {
  // N = 16 at 48 kHz: bins of 3000 Hz, bins 1 .. 7 searchable. The
  // fundamental's search (bins 1 .. 2) finds the tone at about 6500 Hz, so
  // harmonic 4 is expected near bin 8.7 and its search range starts past bin
  // 7, while the stop rule, which looks at the given 100 Hz, lets the loop go
  // on. Those harmonics are reported as not found; nothing past the spectrum is
  // read (the sanitizer build checks the reads).
  const float rate = 48000.0f;
  const auto x = tone(6500.0, {0.5}, 16, rate);
  const auto h = analyze_harmonics(x, 6, 16, rate, 100.0f);
  ASSERT_EQ(h.harmonics.size(), 6u);
  EXPECT_GT(h.fundamental, 6000.0f);
  EXPECT_LT(h.fundamental, 7500.0f);
  for (size_t i = 3; i < 6; ++i) {
    const auto& r = h.harmonics[i];
    EXPECT_EQ(r.number, i + 1);
    EXPECT_FLOAT_EQ(r.expected, h.fundamental * static_cast<float>(i + 1));
    EXPECT_EQ(r.measured, r.expected);
    EXPECT_EQ(r.level_db, -200.0f);
    EXPECT_EQ(r.deviation_cents, 0.0f);
  }
  // Spectra too small for any harmonic give an empty list.
  EXPECT_TRUE(analyze_harmonics(x, 3, 2, rate, 100.0f).harmonics.empty());
  EXPECT_TRUE(analyze_harmonics(x, 3, 8, rate, 100.0f).harmonics.empty());
}

TEST(MeasureHarmonics, BadFftSizeIsAnInternalFault) {
  const std::vector<float> x(100, 0.0f);
  EXPECT_THROW(analyze_harmonics(x, 4, 100, 48000.0f, 440.0f), tonvel_base::InternalFault);
}

}  // namespace
