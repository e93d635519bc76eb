/*
 * Fills a span with one of four window shapes, sampled over a period equal to the span's length,
 * so the last point does not return to the first. Any kind that is not matched takes the four-term
 * sum in the default case.
 */
#include "tonvel_dsp/analysis/fft/window.hpp"

#include <cmath>

#include "tonvel_base/pi.hpp"

namespace tonvel_dsp::analysis::fft {

void Window::fill(uint8_t kind, std::span<float> out) {
  const double length = static_cast<double>(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    // phi is 2πi/length; with length 4, i = 2 gives π, where Hann reaches 1. An empty span skips
    // the loop and never divides.
    const double phi = tonvel_base::kTwoPi * static_cast<double>(i) / length;
    double w;
    switch (kind) {
      case kRectangular:
        w = 1.0;
        break;
      case kHann:
        w = 0.5 - 0.5 * std::cos(phi);
        break;
      case kBlackman:
        w = 0.42 - 0.5 * std::cos(phi) + 0.08 * std::cos(2.0 * phi);
        break;
      default:
        w = 0.35875 - 0.48829 * std::cos(phi) + 0.14128 * std::cos(2.0 * phi) -
            0.01168 * std::cos(3.0 * phi);
        break;
    }
    out[i] = static_cast<float>(w);
  }
}

}  // namespace tonvel_dsp::analysis::fft
