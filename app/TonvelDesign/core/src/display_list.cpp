#include "tonvel_design/core/display_list.hpp"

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

void Path::reserve(std::size_t verbs, std::size_t points) {
  verbs_.reserve(verbs);
  points_.reserve(points);
}

}  // namespace tonvel_design::core
