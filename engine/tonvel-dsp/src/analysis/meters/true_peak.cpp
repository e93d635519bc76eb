#include "tonvel_dsp/analysis/meters/true_peak.hpp"

#include <algorithm>
#include <cmath>

#include "analysis/meters/true_peak_scan.hpp"
#include "tonvel_dsp/analysis/meters/levels.hpp"

#include "core/bessel_i0.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_dsp::analysis::meters {

TruePeak::TruePeak(float rate) : active_(rate < kMaxInterpolatedRate) {
  using tonvel_base::kPi;
  const double i0_beta = core::bessel_i0(8.0, 1e-16);
  for (uint32_t i = 0; i < kPhases; ++i) {
    double sum = 0.0;
    for (uint32_t j = 0; j < kTaps; ++j) {
      const double a = static_cast<double>(4 * j + i) - 23.5;
      // Low-pass at 0.98 of the original Nyquist frequency.
      const double x = 0.98 * a / 4.0;
      const double h = std::fabs(x) < 1e-12 ? 0.98 : 0.98 * std::sin(kPi * x) / (kPi * x);
      const double r = a / 24.0;
      const double w = core::bessel_i0(8.0 * std::sqrt(std::fmax(1.0 - r * r, 0.0)), 1e-16) / i0_beta;
      taps_[i][j] = static_cast<float>(h * w);
      sum += taps_[i][j];
    }
    // Each phase on its own has unity gain at 0 Hz.
    for (uint32_t j = 0; j < kTaps; ++j) taps_[i][j] = static_cast<float>(taps_[i][j] / sum);
  }
}


void TruePeak::process(std::span<const float> samples) {
  // The peak is the largest magnitude seen, whatever the order the samples
  // and the interpolated values are compared in.
  float peak = core::at_least(sample_peak(samples), peak_);
  if (active_ && !samples.empty()) {
    // The samples in stretches, each after the kTaps − 1 samples before it.
    constexpr std::size_t kStretch = 256;
    constexpr std::size_t kBefore = kTaps - 1;
    float window[kBefore + kStretch];
    for (std::size_t t = 0; t < kBefore; ++t) window[t] = history_[write_ + 1 + t];
    const core::SimdLevel level = core::best_simd_level();
    for (std::size_t first = 0; first < samples.size(); first += kStretch) {
      const std::size_t n = std::min(kStretch, samples.size() - first);
      std::copy_n(samples.data() + first, n, window + kBefore);
      peak = true_peak_scan(window, n, taps_, peak, level);
      std::copy_n(window + n, kBefore, window);
    }
    // The history again as a ring whose oldest slot is the next written.
    write_ = 0;
    history_[0] = history_[kTaps] = 0.0f;
    for (std::size_t t = 0; t < kBefore; ++t) history_[1 + t] = history_[kTaps + 1 + t] = window[t];
  }
  peak_ = peak;
}

float true_peak_dbtp(std::span<const float> samples, float rate) {
  TruePeak detector(rate);
  detector.process(samples);
  const std::array<float, TruePeak::kTaps> zeros{};
  detector.process(zeros);
  const float peak = detector.peak();
  return peak > 1e-10f ? 20.0f * std::log10(peak) : -200.0f;
}

}  // namespace tonvel_dsp::analysis::meters
