/*
 * Turns a block of samples into a one-sided magnitude spectrum. The samples are windowed into the
 * re_/im_ scratch buffers and the FFT transforms them in place. Bin magnitudes are then scaled so
 * that a sinusoid centred on a bin reads its own amplitude, and analyze_db converts those
 * magnitudes to decibels.
 */
#include "tonvel_dsp/analysis/fft/spectrum.hpp"

#include <algorithm>
#include <cmath>

namespace tonvel_dsp::analysis::fft {

Spectrum::Spectrum(size_t n, uint8_t kind)
    : fft_(n), window_(n), scale_(0.0f), kind_(kind), re_(n, 0.0f), im_(n, 0.0f) {
  Window::fill(kind, window_);
  double sum = 0.0;
  for (float w : window_) sum += w;
  // A sinusoid of amplitude A centred on a bin gives a magnitude of A·sum/2, so multiplying by
  // 2/sum reads A; for a rectangular window with n = 8, sum is 8 and scale_ is 0.25.
  scale_ = static_cast<float>(2.0 / sum);
}

void Spectrum::analyze(std::span<const float> samples, std::span<float> out) {
  const size_t n = fft_.size();
  for (size_t i = 0; i < n; ++i) {
    re_[i] = (i < samples.size() ? samples[i] : 0.0f) * window_[i];
    im_[i] = 0.0f;
  }
  fft_.forward(re_, im_);
  if (out.empty()) return;
  // The DC bin and the Nyquist bin have no mirror image: they count once.
  out[0] = scale_ * std::sqrt(re_[0] * re_[0] + im_[0] * im_[0]) * 0.5f;
  if (n < 2) return;
  // out may hold fewer than n/2 + 1 bins; the loop stops at its last slot, and input shorter than
  // n is zero-padded above.
  const size_t last = std::min(n / 2, out.size() - 1);
  for (size_t k = 1; k <= last; ++k) {
    float v = scale_ * std::sqrt(re_[k] * re_[k] + im_[k] * im_[k]);
    if (k == n / 2) v *= 0.5f;
    out[k] = v;
  }
}

void Spectrum::analyze_db(std::span<const float> samples, std::span<float> out) {
  analyze(samples, out);
  const size_t count = std::min(out.size(), fft_.size() / 2 + 1);
  for (size_t k = 0; k < count; ++k) {
    const float v = out[k];
    out[k] = v > 1e-10f ? 20.0f * std::log10(v) : -200.0f;
  }
}

}  // namespace tonvel_dsp::analysis::fft
