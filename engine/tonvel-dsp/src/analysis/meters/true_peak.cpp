#include "tonvel_dsp/analysis/meters/true_peak.hpp"

#include <cmath>

#include "core/bessel_i0.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/lanes.hpp"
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
  for (uint32_t i = 0; i < kPhases; ++i) {
    for (uint32_t j = 0; j < kTaps; ++j) by_tap_[j][i] = taps_[i][j];
  }
}


void TruePeak::process(std::span<const float> samples) {
  static_assert(kPhases == core::kLaneCount, "one phase per lane");
  if (!active_) {
    for (float x : samples) peak_ = core::at_least(std::fabs(x), peak_);
    return;
  }
  // The peak is the largest of its candidates whatever their order (a NaN
  // never is one), so each lane keeps its own until the end.
  core::Lanes peak = core::all_lanes(peak_);
  core::Lanes taps[kTaps];
  for (uint32_t j = 0; j < kTaps; ++j) taps[j] = core::load_lanes(by_tap_[j].data());
  for (float x : samples) {
    peak = core::max_lanes(peak, core::abs_lanes(core::all_lanes(x)));
    history_[write_] = x;
    history_[write_ + kTaps] = x;
    const float* newest = history_.data() + write_ + kTaps;
    write_ = write_ + 1 == kTaps ? 0 : write_ + 1;
    // The four phases side by side, each summed in tap order.
    core::Lanes y{};
    for (uint32_t j = 0; j < kTaps; ++j) y += taps[j] * core::all_lanes(newest[-static_cast<int>(j)]);
    peak = core::max_lanes(peak, core::abs_lanes(y));
  }
  for (uint32_t i = 0; i < kPhases; ++i) peak_ = core::at_least(peak[i], peak_);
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
