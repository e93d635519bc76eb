#pragma once
// The studio's horizontal zoom and scroll: how many points of screen width
// one second of music takes, and which time lies at x = 0 of the area that
// shows time. The timeline and the piano roll share one value (their time
// areas both start right of a 188-point column), so they always show the
// same range. Conversions are pure and unclamped; the gesture operations
// below keep the axis inside the studio's zoom range and never scroll more
// than a second before the start.

namespace tonvel_ui::core {

struct TimeAxis {
  // The zoom range of the whole studio, in points per second.
  static constexpr double kMinPointsPerSecond = 4;
  static constexpr double kMaxPointsPerSecond = 96000;
  // Scrolling and gesture zoom show at most this much (seconds) before 0.
  static constexpr double kLowestOrigin = -1;

  // What a newly shown studio starts with: a little room before time 0.
  static constexpr TimeAxis initial() { return TimeAxis{90, -0.15}; }

  double points_per_second = 90;
  // Seconds at x = 0; may be negative.
  double origin = -0.15;

  double x(double seconds) const { return (seconds - origin) * points_per_second; }
  double seconds(double x) const { return origin + x / points_per_second; }

  // Zoomed by `factor` around `x` (a pointer over the lanes; a negative x,
  // over the header column, zooms around the left edge): the time under x
  // stays under it unless the zoom range or the lowest origin intervenes.
  TimeAxis zoomed(double factor, double x) const;

  // Scrolled by `points` (positive moves the view towards earlier times, as
  // the wheel's delta does), never before the lowest origin.
  TimeAxis scrolled(double points) const;

  bool operator==(const TimeAxis&) const = default;
};

}  // namespace tonvel_ui::core
