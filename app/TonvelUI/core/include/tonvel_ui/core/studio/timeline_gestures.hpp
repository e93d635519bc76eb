#pragma once
// The timeline's gestures as plain state machines, so that they are tested
// without a window: dragging on the ruler (seek, or set the cycle range
// with Shift), the scroll wheel and pinch (scroll the lanes, scroll or zoom
// the axis), and dragging a lane's bottom edge. Each answers the model call
// the view is to make; none of them snaps to the musical grid.

#include <optional>
#include <span>
#include <string>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_ui/core/studio/time_axis.hpp"

namespace tonvel_ui::core {

// What one change of a ruler drag asks of the document.
struct RulerAction {
  enum class Kind { none, seek, cycle };
  Kind kind = Kind::none;
  // Seek: `start` is the time. Cycle: the range `start` … `end`.
  double start = 0;
  double end = 0;

  bool operator==(const RulerAction&) const = default;
};

class RulerDrag {
 public:
  // A Shift-drag sets a cycle only when it spans more than this (seconds).
  static constexpr double kMinCycle = 0.02;

  // One change of the drag (the press counts as the first): the pointer is
  // at `x` of the ruler and the drag began at `start_x`. `shift` is whether
  // Shift is down now, read at this moment rather than from the gesture,
  // so releasing it mid-drag turns the following changes into seeks and
  // pressing it anchors the range at the drag's start. Times below 0 are 0.
  RulerAction change(const TimeAxis& axis, double start_x, double x, bool shift);
  // The drag ended.
  void end() { anchor_.reset(); }

  // The time where the current Shift-drag began, if one did.
  const std::optional<double>& anchor() const { return anchor_; }

 private:
  std::optional<double> anchor_;
};

// The step of the ruler's accessible increment and decrement: the first
// bar's length (from 0 to 2 s without bars, to 2 s with one).
double ruler_step(std::span<const tonvel_bridge::TimelineBar> bars);

// A wheel event's deltas in points: the precise (pixel) deltas when the
// device gives them, else the wheel's angle in notches of 120 as 10 points
// each.
struct WheelDelta {
  double dx = 0;
  double dy = 0;

  bool operator==(const WheelDelta&) const = default;
};
WheelDelta normalise_wheel(WheelDelta pixels, WheelDelta angle);

struct WheelModifiers {
  // Ctrl (or Alt) zooms instead of scrolling.
  bool ctrl = false;
  bool alt = false;
  // Shift turns the vertical wheel into horizontal scrolling.
  bool shift = false;
};

// The axis and the stored vertical scroll of the lanes.
struct TimelineScroll {
  TimeAxis axis;
  double scroll_y = 0;

  bool operator==(const TimelineScroll&) const = default;
};

// The wheel moved by `delta` with the pointer at `x` of the lanes area
// (negative over the header column). Ctrl or Alt zooms around x by
// e^(0.01 × dy). The desktop reports the wheel turned with Alt held on the
// horizontal axis, so then a lone dx stands for dy. Otherwise a mostly
// vertical wheel scrolls the lanes (within 0 … max_scroll), and a
// horizontal one, or any with Shift, scrolls the axis.
TimelineScroll scroll(TimelineScroll now, WheelDelta delta, WheelModifiers modifiers, double x, double max_scroll);

// A pinch: zoomed by 1 + magnification around x.
TimeAxis pinch(const TimeAxis& axis, double magnification, double x);

// Dragging the strip over a track header's bottom edge. The drag begins
// once the pointer has moved a point; from then on each change asks for
// the height the lane had when the drag began plus the vertical movement
// (the model clamps it to 36 … 400).
class LaneResize {
 public:
  static constexpr double kMinDistance = 1;

  // The pointer moved by (dx, dy) since the press on the strip of `track`,
  // whose lane is `current` points high now. The height to store, or none
  // while the drag has not begun.
  std::optional<double> change(const std::string& track, double current, double dx, double dy);
  void end();

  // The track being resized, and its height when the drag began.
  const std::optional<std::string>& track() const { return track_; }

 private:
  std::optional<std::string> track_;
  double start_ = 0;
  bool begun_ = false;
};

}  // namespace tonvel_ui::core
