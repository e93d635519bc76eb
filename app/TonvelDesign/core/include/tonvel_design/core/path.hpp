#pragma once
// A vector outline for the display list: subpaths of straight lines,
// quadratic and cubic Bézier curves, in the coordinates of the ops around it.
// Ellipses are built from four cubic arcs (as every 2-D library draws them),
// so a replayer needs nothing beyond lines and curves.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tonvel_design::core {

struct PointF {
  double x = 0;
  double y = 0;

  bool operator==(const PointF&) const = default;
};

enum class PathVerb : std::uint8_t {
  move,   // 1 point: starts a subpath
  line,   // 1 point
  quad,   // 2 points: control, end
  cubic,  // 3 points: control, control, end
  close,  // 0 points: back to the subpath's start
};

// The number of points a verb takes from `Path::points`.
constexpr int point_count(PathVerb verb) {
  switch (verb) {
    case PathVerb::move:
    case PathVerb::line: return 1;
    case PathVerb::quad: return 2;
    case PathVerb::cubic: return 3;
    case PathVerb::close: return 0;
  }
  return 0;
}

struct Path {
  std::vector<PathVerb> verbs;
  std::vector<PointF> points;

  Path& move_to(double x, double y);
  Path& line_to(double x, double y);
  Path& quad_to(double cx, double cy, double x, double y);
  Path& cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y);
  Path& close();
  // A straight segment as its own subpath.
  Path& line(double x1, double y1, double x2, double y2) { return move_to(x1, y1).line_to(x2, y2); }
  // A closed polygon through the points.
  Path& polygon(std::initializer_list<PointF> corners);
  // A closed ellipse centred at (cx, cy) with radii rx and ry, its rx axis
  // turned by `radians` (clockwise on a y-down page).
  Path& ellipse(double cx, double cy, double rx, double ry, double radians = 0);

  bool empty() const { return verbs.empty(); }
  bool operator==(const Path&) const = default;
};

}  // namespace tonvel_design::core
