#include "tonvel_dsp/analysis/fft/fft.hpp"

#include <bit>
#include <cmath>
#include <utility>

#include "tonvel_ir/util/fault.hpp"

namespace tonvel_dsp::analysis::fft {

Fft::Fft(size_t n) : n_(n) {
  if (n < kMinSize || n > kMaxSize || !std::has_single_bit(n)) {
    tonvel_ir::util::internal_fault("FFT size must be a power of two in [2, 65536]");
  }
  const int bits = std::countr_zero(n);
  rev_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t r = 0;
    for (int b = 0; b < bits; ++b) r |= ((static_cast<uint32_t>(i) >> b) & 1u) << (bits - 1 - b);
    rev_[i] = r;
  }
  cos_.resize(n / 2);
  sin_.resize(n / 2);
  for (size_t k = 0; k < n / 2; ++k) {
    const double angle = -6.283185307179586 * static_cast<double>(k) / static_cast<double>(n);
    cos_[k] = static_cast<float>(std::cos(angle));
    sin_[k] = static_cast<float>(std::sin(angle));
  }
}

void Fft::forward(std::span<float> re, std::span<float> im) const {
  if (re.size() != n_ || im.size() != n_) {
    tonvel_ir::util::internal_fault("assertion failed: re.len() == n && im.len() == n");
  }
  for (size_t i = 0; i < n_; ++i) {
    const size_t j = rev_[i];
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (size_t len = 2; len <= n_; len <<= 1) {
    const size_t half = len / 2;
    const size_t stride = n_ / len;
    for (size_t s = 0; s < n_; s += len) {
      for (size_t k = 0; k < half; ++k) {
        const float c = cos_[k * stride];
        const float si = sin_[k * stride];
        const size_t a = s + k;
        const size_t b = s + half + k;
        const float tr = c * re[b] - si * im[b];
        const float ti = si * re[b] + c * im[b];
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] = re[a] + tr;
        im[a] = im[a] + ti;
      }
    }
  }
}

}  // namespace tonvel_dsp::analysis::fft
