/*
 * Maps between time and the x coordinate of the waveform strip. The span is the longer of the
 * preview audio and the piece, and playhead_x and strip_seek both clamp into it.
 */
#include "tonvel_ui/core/strip_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace tonvel_ui::core {

double strip_span(std::optional<double> preview_frames, double preview_rate, std::optional<double> duration) {
  double preview = 0;
  if (preview_frames && preview_rate > 0) preview = *preview_frames / preview_rate;
  const double piece = duration.value_or(0);
  // fmax ignores a NaN on either side.
  const double span = std::fmax(std::fmax(preview, piece), 0.0);
  return std::isfinite(span) ? span : 0;
}

std::optional<double> playhead_x(double position, double span, double width) {
  if (!(span > 0)) return std::nullopt;
  const double fraction = std::fmin(std::fmax(position / span, 0.0), 1.0);
  return fraction * width;
}

std::optional<double> strip_seek(double x, double width, double span) {
  if (!(span > 0) || !(width > 0) || std::isnan(x)) return std::nullopt;
  return span * std::clamp(x / width, 0.0, 1.0);
}

std::string_view strip_message(bool has_timeline) {
  return has_timeline ? "Rendering the master waveform\u2026" : "Compile to hear and see the master.";
}

}  // namespace tonvel_ui::core
