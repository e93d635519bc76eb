/*
 * Maps between view points and signal frames. Zooming keeps the frame under the pointer in place,
 * and the start is clamped so the view never runs past the end. WaveDrag fixes its anchor frame on
 * the first move and returns the range between the anchor and the pointer.
 */
#include "tonvel_ui/core/wavelab/wave_viewport.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"

namespace tonvel_ui::core {

std::int64_t WaveViewport::frame_at(double x, std::int64_t n) const {
  const auto frame = tonvel_base::saturating_cast<std::int64_t>(std::round(start + x * frames_per_point));
  // The upper bound is n itself, so the position just after the last frame can be picked.
  return std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(n, 0));
}

double WaveViewport::clamp_start(double candidate, double width, std::int64_t n) const {
  // A position that is no number (a wheel delta of NaN) means the start.
  if (std::isnan(candidate)) candidate = 0;
  // The latest start leaves a full view of frames: n 1000, width 100 and 2 frames per point allow
  // at most 800.
  return std::min(std::max(candidate, 0.0), std::max(static_cast<double>(n) - width * frames_per_point, 0.0));
}

void WaveViewport::zoom(double factor, double x, double width, std::int64_t n) {
  // Only a finite positive factor is a zoom.
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const double anchor = start + x * frames_per_point;
  const double frames = static_cast<double>(std::max<std::int64_t>(n, 0));
  // Zooming out stops once the whole signal fits the width, but the limit never drops below 1
  // frame per point.
  const double limit = std::max(frames / (width > kLeastWidth ? width : kLeastWidth), 1.0);
  frames_per_point = std::min(std::max(frames_per_point / factor, kMinFramesPerPoint), limit);
  // Re-deriving the start from the anchor keeps the frame under x in place.
  start = clamp_start(anchor - x * frames_per_point, width, n);
}

void WaveViewport::fit(double width, std::int64_t n) {
  if (n <= 0 || !(width > kLeastWidth)) return;
  frames_per_point = std::max(static_cast<double>(n) / width, kMinFramesPerPoint);
  start = 0;
}

void WaveViewport::scroll(double dx, double dy, bool zoom_modifier, double x, double width, std::int64_t n) {
  if (zoom_modifier) {
    const double d = dy != 0 ? dy : dx;
    // Through exp, equal and opposite deltas cancel exactly.
    zoom(std::exp(d * kZoomPerPoint), x, width, n);
    return;
  }
  // The axis with the larger movement decides the scroll.
  const double d = std::fabs(dy) < std::fabs(dx) ? dx : dy;
  start = clamp_start(start - d * frames_per_point, width, n);
}

void WaveViewport::magnify(double magnification, double x, double width, std::int64_t n) {
  // A magnification of 0 gives a factor of 1, which leaves the zoom unchanged.
  zoom(magnification + 1, x, width, n);
}

std::optional<FrameRange> WaveDrag::moved(double start_x, double current_x, const WaveViewport& view, std::int64_t n) {
  const std::int64_t c = view.frame_at(current_x, n);
  // The anchor is set once per drag; later moves reuse it.
  if (!anchor) anchor = view.frame_at(start_x, n);
  // No range is returned until the pointer leaves the anchor's frame.
  if (*anchor == c) return std::nullopt;
  return FrameRange{std::min(*anchor, c), std::max(*anchor, c)};
}

}  // namespace tonvel_ui::core
