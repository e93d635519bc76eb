#include "tonvel_design/core/display_list.hpp"

#include <cmath>

namespace tonvel_design::core {

void Path::move_to(PointF p) {
  verbs_.push_back(Verb::move);
  points_.push_back(p);
}

void Path::line_to(PointF p) {
  // Without a current point a segment has nowhere to start: it starts there.
  verbs_.push_back(verbs_.empty() ? Verb::move : Verb::line);
  points_.push_back(p);
}

void Path::cubic_to(PointF control1, PointF control2, PointF end) {
  if (verbs_.empty()) {
    move_to(end);
    return;
  }
  verbs_.push_back(Verb::cubic);
  points_.push_back(control1);
  points_.push_back(control2);
  points_.push_back(end);
}

void Path::quad_to(PointF control, PointF end) {
  const PointF from = points_.empty() ? end : points_.back();
  // The cubic's controls lie two thirds of the way to the quadratic's.
  cubic_to({from.x + 2.0 / 3.0 * (control.x - from.x), from.y + 2.0 / 3.0 * (control.y - from.y)},
           {end.x + 2.0 / 3.0 * (control.x - end.x), end.y + 2.0 / 3.0 * (control.y - end.y)}, end);
}

void Path::close() {
  if (!verbs_.empty()) verbs_.push_back(Verb::close);
}

void Path::add_rect(const RectF& r) {
  move_to({r.x, r.y});
  line_to({r.x + r.w, r.y});
  line_to({r.x + r.w, r.y + r.h});
  line_to({r.x, r.y + r.h});
  close();
}

void Path::add_ellipse(PointF centre, double rx, double ry, double radians) {
  // A quarter of a unit circle as one cubic: controls at this fraction of
  // the radius along the tangents (off by less than 0.03 %).
  constexpr double kArc = 0.55228474983079334;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  auto at = [&](double u, double v) {
    const double x = u * rx;
    const double y = v * ry;
    return PointF{centre.x + x * c - y * s, centre.y + x * s + y * c};
  };
  // From the +x axis, each arc turns a quarter towards +y.
  constexpr double kQuarters[4][6] = {
      {1, kArc, kArc, 1, 0, 1},
      {-kArc, 1, -1, kArc, -1, 0},
      {-1, -kArc, -kArc, -1, 0, -1},
      {kArc, -1, 1, -kArc, 1, 0},
  };
  move_to(at(1, 0));
  for (const auto& q : kQuarters) cubic_to(at(q[0], q[1]), at(q[2], q[3]), at(q[4], q[5]));
  close();
}

void Path::reserve(std::size_t verbs, std::size_t points) {
  verbs_.reserve(verbs);
  points_.reserve(points);
}

}  // namespace tonvel_design::core
