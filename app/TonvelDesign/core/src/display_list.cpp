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

void Path::add_rounded_rect(const RectF& r, double radius) {
  const double k = std::fmin(std::fmax(radius, 0.0), std::fmin(r.w, r.h) / 2);
  if (!(k > 0)) {
    add_rect(r);
    return;
  }
  // A cubic that leaves and meets its corner's sides with handles this
  // share of the radius long stays within 0.03 % of a quarter circle.
  constexpr double kHandle = 0.5522847498307936;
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
