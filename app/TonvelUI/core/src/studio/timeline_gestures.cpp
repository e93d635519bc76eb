/*
 * Turns pointer input on the timeline into view changes. A ruler drag seeks, or with shift marks a
 * cycle from the drag's first point. Wheel and pinch zoom or scroll the axis. A lane-resize drag
 * yields new heights once it passes a threshold. RulerDrag and LaneResize keep state across one
 * gesture, and LaneResize::end clears it.
 */
#include "tonvel_ui/core/studio/timeline_gestures.hpp"

#include <cmath>

namespace tonvel_ui::core {

RulerAction RulerDrag::change(const TimeAxis& axis, double start_x, double x, bool shift) {
  const double t = std::fmax(axis.seconds(x), 0.0);
  if (!shift) return RulerAction{RulerAction::Kind::seek, t, t};
  // The anchor is set at the first shifted change and kept for the rest of the drag.
  if (!anchor_) anchor_ = std::fmax(axis.seconds(start_x), 0.0);
  const double lo = std::fmin(t, *anchor_);
  const double hi = std::fmax(t, *anchor_);
  if (!(hi - lo > kMinCycle)) return RulerAction{};
  return RulerAction{RulerAction::Kind::cycle, lo, hi};
}

double ruler_step(std::span<const tonvel_bridge::TimelineBar> bars) {
  const double second = bars.size() >= 2 ? bars[1].at_sec : 2.0;
  const double first = bars.empty() ? 0.0 : bars[0].at_sec;
  return second - first;
}

WheelDelta normalise_wheel(WheelDelta pixels, WheelDelta angle) {
  if (pixels.dx != 0 || pixels.dy != 0) return pixels;
  // Angle deltas of 120 per notch become 10 points per notch.
  return WheelDelta{angle.dx / 120 * 10, angle.dy / 120 * 10};
}

TimelineScroll scroll(TimelineScroll now, WheelDelta delta, WheelModifiers modifiers, double x, double max_scroll) {
  if (modifiers.ctrl || modifiers.alt) {
    const double dy = modifiers.alt && delta.dy == 0 ? delta.dx : delta.dy;
    // E.g. dy 10 zooms by exp(0.1), about 1.105, around x.
    now.axis = now.axis.zoomed(std::exp(0.01 * dy), x);
    return now;
  }
  const bool horizontal = std::fabs(delta.dy) < std::fabs(delta.dx);
  if (!modifiers.shift && !horizontal) {
    now.scroll_y = std::fmin(std::fmax(now.scroll_y - delta.dy, 0.0), max_scroll);
    return now;
  }
  now.axis = now.axis.scrolled(horizontal ? delta.dx : delta.dy);
  return now;
}

TimeAxis pinch(const TimeAxis& axis, double magnification, double x) { return axis.zoomed(magnification + 1, x); }

std::optional<double> LaneResize::change(const std::string& track, double current, double dx, double dy) {
  if (!begun_) {
    if (!(std::hypot(dx, dy) >= kMinDistance)) return std::nullopt;
    begun_ = true;
  }
  // The start height is taken again whenever the lane changes, so dy counts from that lane's
  // height.
  if (!track_ || *track_ != track) {
    track_ = track;
    start_ = current;
  }
  return start_ + dy;
}

void LaneResize::end() {
  track_.reset();
  begun_ = false;
}

}  // namespace tonvel_ui::core
