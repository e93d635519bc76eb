/*
 * Places and draws the playhead. x maps a time to a point and drops it when it is off screen.
 * column gives its hit area. display draws a thin bloom line, with an optional triangular head.
 */
#include "tonvel_ui/core/studio/playhead_picture.hpp"

#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {

std::optional<double> Playhead::x(const TimeAxis& axis, double position, double width) {
  const double x = axis.x(position);
  // One point of slack on each side keeps a playhead that sits on an edge. The negated test also
  // drops NaN.
  if (!(x >= -1 && x <= width + 1)) return std::nullopt;
  return x;
}

td::RectF Playhead::column(double x, double height) { return {x - kColumnWidth / 2, 0, kColumnWidth, height}; }

td::DisplayList Playhead::display(double x, double height, bool head, td::Appearance appearance) {
  const td::Rgba bloom = td::color(td::ColorToken::bloom, appearance);
  td::DisplayList list;
  list.push_back(td::FillOp{{{x - kLineWidth / 2, 0, kLineWidth, height}}, bloom});
  if (head) {
    td::Path triangle;
    triangle.move_to({x - kColumnWidth / 2, 0});
    triangle.line_to({x + kColumnWidth / 2, 0});
    triangle.line_to({x, kHeadHeight});
    triangle.close();
    list.push_back(td::PathFillOp{std::move(triangle), bloom});
  }
  return list;
}

}  // namespace tonvel_ui::core
