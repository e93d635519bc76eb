/*
 * Tests the Fft plan's contract. Construction accepts only powers of two from 2 to 65536 and
 * throws InternalFault otherwise. forward transforms re/im in place and faults when either length
 * differs from the plan size. Its results match the known transforms of an impulse and of a
 * constant, and a direct DFT computed in double, and the call allocates nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/analysis/fft/fft.hpp"
#include "tonvel_testing/alloc_counter.hpp"

namespace {

using tonvel_dsp::analysis::fft::Fft;

// Returns the fault text that a plan of size n throws, or an empty string when construction
// succeeds.
std::string fault_text(size_t n) {
  try {
    Fft fft(n);
  } catch (const tonvel_base::InternalFault& e) {
    return e.what();
  }
  return "";
}

TEST(FftPlan, RefusesSizesThatAreNotPowersOfTwoInRange) {
  // 0 and 1 lie below the range, 3 and 96 are not powers of two, 131072 is a power of two above
  // 65536, and 65537 is just past the top.
  for (size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{96}, size_t{131072}, size_t{65537}}) {
    EXPECT_EQ(fault_text(n), "FFT size must be a power of two in [2, 65536]") << n;
  }
  for (size_t n : {size_t{2}, size_t{4}, size_t{1024}, size_t{65536}}) {
    EXPECT_EQ(fault_text(n), "") << n;
    EXPECT_EQ(Fft(n).size(), n);
  }
}

// Both arrays must equal the plan size. A short im faults with the text of the failed assertion,
// and arrays of 9 for a size-8 plan also fault.
TEST(FftForward, RefusesArraysOfTheWrongLength) {
  const Fft fft(8);
  std::vector<float> re(8), im(4);
  try {
    fft.forward(re, im);
    FAIL() << "expected a fault";
  } catch (const tonvel_base::InternalFault& e) {
    EXPECT_STREQ(e.what(), "assertion failed: re.len() == n && im.len() == n");
  }
  std::vector<float> re9(9), im9(9);
  EXPECT_THROW(fft.forward(re9, im9), tonvel_base::InternalFault);
}

// For an impulse at t=0 every product with a twiddle is exactly 1, so every bin is exactly 1+0i.
// Ones sum to exactly n at bin 0 but cancel elsewhere only up to rounding, hence the tolerance.
TEST(FftForward, ImpulseAndConstant) {
  for (size_t n : {size_t{2}, size_t{16}, size_t{4096}}) {
    std::vector<float> re(n, 0.0f), im(n, 0.0f);
    re[0] = 1.0f;
    const Fft fft(n);
    fft.forward(re, im);
    for (size_t k = 0; k < n; ++k) {
      EXPECT_EQ(re[k], 1.0f) << k;
      EXPECT_EQ(im[k], 0.0f) << k;
    }
    std::fill(re.begin(), re.end(), 1.0f);
    std::fill(im.begin(), im.end(), 0.0f);
    fft.forward(re, im);
    EXPECT_EQ(re[0], static_cast<float>(n));
    for (size_t k = 1; k < n; ++k) {
      EXPECT_NEAR(re[k], 0.0f, 1e-4f) << k;
      EXPECT_NEAR(im[k], 0.0f, 1e-4f) << k;
    }
  }
}

// Each bin is summed directly as Σ x[t]·e^(-2πi·k·t/n), the sign convention forward must follow,
// and the float result must agree within 1e-4.
TEST(FftForward, MatchesDirectTransform) {
  const size_t n = 64;
  std::vector<float> re(n), im(n);
  std::vector<std::complex<double>> x(n);
  for (size_t t = 0; t < n; ++t) {
    re[t] = std::sin(0.37f * t) + 0.25f * static_cast<float>(t % 5);
    im[t] = std::cos(1.3f * t) * 0.5f;
    x[t] = {re[t], im[t]};
  }
  Fft(n).forward(re, im);
  for (size_t k = 0; k < n; ++k) {
    std::complex<double> sum = 0;
    for (size_t t = 0; t < n; ++t) sum += x[t] * std::polar(1.0, -2.0 * M_PI * double(k * t) / n);
    EXPECT_NEAR(re[k], sum.real(), 1e-4) << k;
    EXPECT_NEAR(im[k], sum.imag(), 1e-4) << k;
  }
}

TEST(FftForward, DoesNotAllocate) {
  const Fft fft(1024);
  std::vector<float> re(1024, 0.5f), im(1024, 0.0f);
  tonvel_testing::AllocationScope counter;
  fft.forward(re, im);
  EXPECT_EQ(counter.allocations(), 0u);
}

}  // namespace
