/*
 * Derives new axes for zoom and scroll. Zoom is clamped to the pps limits and the origin to
 * kLowestOrigin.
 */
#include "tonvel_ui/core/studio/time_axis.hpp"

#include <cmath>

namespace tonvel_ui::core {

TimeAxis TimeAxis::zoomed(double factor, double x) const {
  const double p0 = points_per_second;
  const double p1 = std::fmin(std::fmax(factor * p0, kMinPointsPerSecond), kMaxPointsPerSecond);
  const double a = std::fmax(x, 0.0);
  // Holds the time under x fixed: origin + a/p0 equals the new origin + a/p1.
  return TimeAxis{p1, std::fmax(origin + a / p0 - a / p1, kLowestOrigin)};
}

TimeAxis TimeAxis::scrolled(double points) const {
  return TimeAxis{points_per_second, std::fmax(origin - points / points_per_second, kLowestOrigin)};
}

}  // namespace tonvel_ui::core
