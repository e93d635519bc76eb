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

// A cubic that leaves and meets a quarter circle's ends with handles this
// share of the radius long stays within 0.03 % of the circle.
constexpr double kQuarterArc = 0.5522847498307936;

void Path::add_rect(const RectF& r) {
  move_to({r.x, r.y});
  line_to({r.x + r.w, r.y});
  line_to({r.x + r.w, r.y + r.h});
  line_to({r.x, r.y + r.h});
  close();
}

void Path::add_ellipse(PointF centre, double rx, double ry, double radians) {
  // A quarter of a unit circle as one cubic, its controls kQuarterArc of
  // the radius along the tangents.
  constexpr double kArc = kQuarterArc;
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

void Path::add_rounded_rect(const RectF& r, double radius) {
  const double k = std::fmin(std::fmax(radius, 0.0), std::fmin(r.w, r.h) / 2);
  if (!(k > 0)) {
    add_rect(r);
    return;
  }
  constexpr double kHandle = kQuarterArc;
  const double c = k * (1 - kHandle);
  const double right = r.x + r.w;
  const double bottom = r.y + r.h;
  move_to({r.x + k, r.y});
  line_to({right - k, r.y});
  cubic_to({right - c, r.y}, {right, r.y + c}, {right, r.y + k});
  line_to({right, bottom - k});
  cubic_to({right, bottom - c}, {right - c, bottom}, {right - k, bottom});
  line_to({r.x + k, bottom});
  cubic_to({r.x + c, bottom}, {r.x, bottom - c}, {r.x, bottom - k});
  line_to({r.x, r.y + k});
  cubic_to({r.x, r.y + c}, {r.x + c, r.y}, {r.x + k, r.y});
  close();
}

void Path::reserve(std::size_t verbs, std::size_t points) {
  verbs_.reserve(verbs);
  points_.reserve(points);
}

}  // namespace tonvel_design::core
