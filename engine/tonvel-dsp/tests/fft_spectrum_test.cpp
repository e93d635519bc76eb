/*
 * Tests the windowed magnitude spectrum. Window::fill writes periodic window tables. Spectrum is
 * built for a size and a window kind, analyzes a real block into n/2+1 amplitude bins, and
 * analyze_db gives the same bins in decibels with a floor. The tests pin the window values, the
 * amplitude reading at DC, at a middle bin and at Nyquist, how input and output lengths are
 * handled, and that analysis allocates nothing once the object exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_dsp/analysis/fft/spectrum.hpp"
#include "tonvel_dsp/analysis/fft/window.hpp"

namespace {

using tonvel_dsp::analysis::fft::Spectrum;
using tonvel_dsp::analysis::fft::Window;

// Periodic windows of length L=8 use cos(2πi/8), so w[0]=0 and Hann peaks at i=4, where cos(π)=-1
// gives 0.5+0.5=1. Blackman at i=4 gives 0.42+0.5+0.08, and Blackman-Harris at i=0 has every
// cosine equal to 1.
TEST(FftWindow, PeriodicWindowValues) {
  std::vector<float> w(8);
  Window::fill(Window::kHann, w);
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_EQ(w[4], 1.0f);  // periodic: the peak sits at L/2
  EXPECT_EQ(w[2], static_cast<float>(0.5 - 0.5 * std::cos(6.283185307179586 * 2 / 8)));
  Window::fill(Window::kRectangular, w);
  for (float v : w) EXPECT_EQ(v, 1.0f);
  Window::fill(Window::kBlackman, w);
  EXPECT_EQ(w[4], static_cast<float>(0.42 + 0.5 + 0.08));
  Window::fill(Window::kBlackmanHarris, w);
  EXPECT_EQ(w[0], static_cast<float>(0.35875 - 0.48829 + 0.14128 - 0.01168));
  // Unknown kind 9 must fill the same values as Blackman-Harris, the kind written into w just
  // before.
  std::vector<float> w9(8);
  Window::fill(9, w9);
  EXPECT_EQ(w9, w);
}

// Bin 64 of 1024 holds exactly 64 whole cycles, so there is no leakage, and each window, including
// the unknown kind 9, must read the sine's amplitude 0.5.
TEST(FftSpectrum, HalfAmplitudeSineAtBin64ReadsHalfUnderEveryWindow) {
  const size_t n = 1024;
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) {
    x[i] = 0.5f * static_cast<float>(std::sin(6.283185307179586 * 64.0 * i / n));
  }
  for (uint8_t kind : {0, 1, 2, 3, 9}) {
    Spectrum s(n, kind);
    std::vector<float> out(n / 2 + 1);
    s.analyze(x, out);
    EXPECT_NEAR(out[64], 0.5f, 1e-4f) << int(kind);
  }
}

// A constant puts everything in bin 0, which has no mirror bin, so it reads 1.0 and is not doubled
// the way a sine's two halves are.
TEST(FftSpectrum, ConstantReadsOneAtDc) {
  for (uint8_t kind : {0, 1, 3}) {
    Spectrum s(256, kind);
    std::vector<float> x(256, 1.0f), out(129);
    s.analyze(x, out);
    EXPECT_NEAR(out[0], 1.0f, 1e-5f) << int(kind);
  }
}

// The +1/-1 alternation is a cosine at exactly n/2 = 8, which also has no mirror bin, so out[8]
// must read 1 rather than 2.
TEST(FftSpectrum, NyquistBinCountsOnce) {
  Spectrum s(16, Window::kRectangular);
  std::vector<float> x(16), out(9);
  for (size_t i = 0; i < 16; ++i) x[i] = (i % 2 == 0) ? 1.0f : -1.0f;
  s.analyze(x, out);
  EXPECT_NEAR(out[8], 1.0f, 1e-6f);
}

// At most n/2+1 bins are written. The -7 sentinel shows that every bin of a full buffer is
// written, that a shorter buffer gets the leading bins, and that a longer one keeps its tail
// untouched. An empty span is accepted.
TEST(FftSpectrum, OutputLengths) {
  const size_t n = 64;
  Spectrum s(n, Window::kHann);
  std::vector<float> x(n, 0.25f);
  std::vector<float> full(n / 2 + 1, -7.0f);
  s.analyze(x, full);
  for (float v : full) EXPECT_NE(v, -7.0f);
  std::vector<float> shorter(5, -7.0f);
  s.analyze(x, shorter);
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(shorter[k], full[k]);
  std::vector<float> longer(n, -7.0f);
  s.analyze(x, longer);
  for (size_t k = 0; k <= n / 2; ++k) EXPECT_EQ(longer[k], full[k]);
  for (size_t k = n / 2 + 1; k < n; ++k) EXPECT_EQ(longer[k], -7.0f);
  std::vector<float> longer_db(n, -7.0f);
  s.analyze_db(x, longer_db);
  for (size_t k = n / 2 + 1; k < n; ++k) EXPECT_EQ(longer_db[k], -7.0f);
  s.analyze(x, std::span<float>());  // nothing to write
}

// Input shorter than n acts as if zero-padded to n, and longer input uses only its first n
// samples. With a rectangular window both pairs must give identical bins.
TEST(FftSpectrum, InputIsZeroPaddedOrTruncated) {
  Spectrum s(32, Window::kRectangular);
  std::vector<float> shortx(10, 1.0f), padded(32, 0.0f), a(17), b(17);
  std::fill(padded.begin(), padded.begin() + 10, 1.0f);
  s.analyze(shortx, a);
  s.analyze(padded, b);
  EXPECT_EQ(a, b);
  std::vector<float> longx(100, 1.0f), exact(32, 1.0f);
  s.analyze(longx, a);
  s.analyze(exact, b);
  EXPECT_EQ(a, b);
}

// Silence reads -200 dB instead of the log of zero. A 0.1 sine at bin 8 reads 0.1 in amplitude,
// and 20·log10(0.1) = -20 dB.
TEST(FftSpectrum, DecibelsWithFloor) {
  Spectrum s(128, Window::kHann);
  std::vector<float> zeros(128, 0.0f), out(65);
  s.analyze_db(zeros, out);
  for (float v : out) EXPECT_EQ(v, -200.0f);
  std::vector<float> x(128);
  for (size_t i = 0; i < 128; ++i) x[i] = 0.1f * std::sin(6.2831855f * 8.0f * i / 128.0f);
  s.analyze_db(x, out);
  EXPECT_NEAR(out[8], -20.0f, 0.01f);
}

// The plan is built before counting starts, so analyze and analyze_db must use only buffers made
// by the constructor.
TEST(FftSpectrum, AnalyzeDoesNotAllocate) {
  Spectrum s(2048, Window::kBlackmanHarris);
  std::vector<float> x(2048, 0.1f), out(1025);
  tonvel_testing::AllocationScope counter;
  s.analyze(x, out);
  s.analyze_db(x, out);
  EXPECT_EQ(counter.allocations(), 0u);
}

}  // namespace
