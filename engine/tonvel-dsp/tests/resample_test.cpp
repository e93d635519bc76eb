/*
 * Tests Resampler, which converts a signal between two sample rates through a windowed-sinc table.
 * The checks cover the table's shape, the cutoff chosen for up- and downsampling, zero rates, and
 * output lengths. They also cover a bit-exact copy at equal rates, a sine kept in frequency and
 * level, removal of content the new rate cannot hold, and the alignment of the first output with
 * the first input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tonvel_dsp/analysis/resample/resampler.hpp"

namespace {

using tonvel_dsp::analysis::resample::Resampler;

// Sine of amplitude 0.5 at freq Hz, sampled at rate.
std::vector<float> resample_sine(double freq, size_t n, double rate) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * freq * i / rate));
  return x;
}

TEST(ResampleTable, WindowedSinc) {
  const Resampler r(44100, 48000);
  // 32 zero crossings of 512 steps each, plus a closing entry that the window brings to 0.
  ASSERT_EQ(r.table().size(), 16385u);
  EXPECT_EQ(r.table()[0], 1.0f);
  EXPECT_EQ(r.table()[16384], 0.0f);
  // Every 512th entry is a zero of the sinc.
  for (size_t crossing = 1; crossing < 32; ++crossing) EXPECT_NEAR(r.table()[crossing * 512], 0.0f, 1e-7f);
  EXPECT_GT(r.table()[256], 0.6f);  // sinc(0.5) = 0.6366 times a window near 1
}

TEST(ResampleRates, CutoffAndZeroRates) {
  EXPECT_DOUBLE_EQ(Resampler(44100, 48000).cutoff(), 0.945);
  // Downsampling by 2 scales the cutoff by the rate ratio: 0.5 * 0.945 = 0.4725.
  EXPECT_DOUBLE_EQ(Resampler(48000, 24000).cutoff(), 0.5 * 0.945);
  // Zero rates are replaced by 1.
  const Resampler z(0, 0);
  EXPECT_EQ(z.source_rate(), 1u);
  EXPECT_EQ(z.target_rate(), 1u);
}

TEST(ResampleLengths, OutputLengthIsCeilOfScaledLength) {
  struct Case {
    uint32_t src, dst;
    size_t n, m;
  };
  // Length is ceil(n * dst / src): 5 frames from 48000 to 24000 give ceil(2.5) = 3, 3 frames from
  // 22050 to 96000 give ceil(13.06) = 14, and an empty input gives none.
  const Case cases[] = {{44100, 48000, 44100, 48000}, {48000, 24000, 5, 3}, {48000, 44100, 1, 1},
                        {48000, 44100, 480, 441},     {22050, 96000, 3, 14}, {48000, 96000, 0, 0}};
  for (const Case& c : cases) {
    const std::vector<float> x(c.n, 0.25f);
    EXPECT_EQ(Resampler(c.src, c.dst).process(x).size(), c.m) << c.src << "->" << c.dst;
  }
}

TEST(ResampleProcess, SameRateIsAnIdenticalCopy) {
  const auto x = resample_sine(1000.0, 999, 48000.0);
  // Equal rates must return the input bit for bit.
  EXPECT_EQ(Resampler(48000, 48000).process(x), x);
}

TEST(ResampleProcess, SineKeepsItsFrequencyAndLevel) {
  const auto x = resample_sine(1000.0, 44100, 44100.0);
  const auto y = Resampler(44100, 48000).process(x);
  // Away from the edges the output is the same sine sampled at 48 kHz.
  const auto want = resample_sine(1000.0, y.size(), 48000.0);
  double err = 0.0;
  // The 2000 frames at each end are skipped so that edge effects of the kernel do not count.
  for (size_t j = 2000; j < y.size() - 2000; ++j) err = std::max(err, double(std::fabs(y[j] - want[j])));
  EXPECT_LT(err, 1e-3);
}

TEST(ResampleProcess, DownsamplingRemovesWhatCannotBeRepresented) {
  // 20 kHz at 48 kHz cannot exist at 24 kHz: it is filtered out, not aliased.
  const auto x = resample_sine(20000.0, 48000, 48000.0);
  const auto y = Resampler(48000, 24000).process(x);
  double peak = 0.0;
  for (size_t j = 1000; j < y.size() - 1000; ++j) peak = std::max(peak, double(std::fabs(y[j])));
  EXPECT_LT(peak, 1e-3);
  // While 5 kHz passes at its level.
  const auto low = Resampler(48000, 24000).process(resample_sine(5000.0, 48000, 48000.0));
  double low_peak = 0.0;
  for (size_t j = 1000; j < low.size() - 1000; ++j) low_peak = std::max(low_peak, double(std::fabs(low[j])));
  EXPECT_NEAR(low_peak, 0.5, 5e-3);
}

TEST(ResampleProcess, FirstOutputIsAlignedWithFirstInput) {
  std::vector<float> x(200, 0.0f);
  x[0] = 1.0f;
  const auto y = Resampler(48000, 96000).process(x);
  // The impulse sits at output 0 and the kernel is symmetric about it.
  EXPECT_NEAR(y[0], 0.945f, 1e-6f);
  EXPECT_NEAR(y[1], static_cast<float>(0.945 * std::sin(M_PI * 0.945 * 0.5) / (M_PI * 0.945 * 0.5)), 1e-3f);
}

}  // namespace
