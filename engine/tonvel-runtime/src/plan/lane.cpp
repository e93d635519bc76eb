/*
 * Evaluates an automation lane at a sample time. A cursor only moves forward, so rising times stay
 * cheap; locate resets it for a jump.
 */
#include "tonvel_runtime/plan/lane.hpp"

#include <cmath>

namespace tonvel_runtime::plan {

using tonvel_ir::music::Curve;

// The value is held before the first point and after the last. Step holds the earlier value.
// Exponential is geometric when both ends share a sign and linear otherwise: from 1 to 4, halfway
// gives 2 geometric and 2.5 linear.
float Lane::value_at(std::uint64_t t) {
  const std::size_t n = points.size();
  while (cursor + 1 < n && points[cursor + 1].time <= t) ++cursor;
  const LanePoint& p = points[cursor];
  if (cursor + 1 >= n || p.time >= t) return p.value;
  // Between this point and the next: the next point's curve shapes it.
  const LanePoint& next = points[cursor + 1];
  // Here p.time < t < next.time, so the divisor is never zero and f lies in (0, 1).
  const double f = static_cast<double>(t - p.time) / static_cast<double>(next.time - p.time);
  const double v = p.value;
  const double w = next.value;
  switch (next.curve) {
    case Curve::Step:
      return p.value;
    case Curve::Exponential:
      if (v * w > 0.0) return static_cast<float>(v * std::pow(w / v, f));
      break;
    case Curve::Linear:
      break;
  }
  return static_cast<float>(v + (w - v) * f);
}

// Starts again from the first point, so a seek backwards is handled.
void Lane::locate(std::uint64_t t) {
  cursor = 0;
  while (cursor + 1 < points.size() && points[cursor + 1].time <= t) ++cursor;
}

}  // namespace tonvel_runtime::plan
