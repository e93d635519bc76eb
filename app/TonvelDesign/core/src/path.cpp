/*
 * Records a vector path as two parallel lists: verbs, and the points each verb uses (one for move
 * and line, two for quad, three for cubic, none for close). A reader walking the verbs must take
 * points in the same counts and order. Every builder returns the path so calls chain, and polygon
 * and ellipse are built only from move_to, line_to, cubic_to and close.
 */
#include "tonvel_design/core/path.hpp"

#include <cmath>

namespace tonvel_design::core {

Path& Path::move_to(double x, double y) {
  verbs.push_back(PathVerb::move);
  points.push_back({x, y});
  return *this;
}

Path& Path::line_to(double x, double y) {
  verbs.push_back(PathVerb::line);
  points.push_back({x, y});
  return *this;
}

Path& Path::quad_to(double cx, double cy, double x, double y) {
  verbs.push_back(PathVerb::quad);
  points.push_back({cx, cy});
  points.push_back({x, y});
  return *this;
}

Path& Path::cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  verbs.push_back(PathVerb::cubic);
  points.push_back({c1x, c1y});
  points.push_back({c2x, c2y});
  points.push_back({x, y});
  return *this;
}

Path& Path::close() {
  verbs.push_back(PathVerb::close);
  return *this;
}

// The first corner starts a new subpath and the rest are joined by lines. An empty list adds
// nothing at all; a single corner adds a move and a close.
Path& Path::polygon(std::initializer_list<PointF> corners) {
  bool first = true;
  for (PointF p : corners) {
    if (first) {
      move_to(p.x, p.y);
      first = false;
    } else {
      line_to(p.x, p.y);
    }
  }
  if (!first) close();
  return *this;
}

// Four cubic quarter arcs around (cx, cy) with radii rx and ry, with the whole ellipse turned by
// radians.
Path& Path::ellipse(double cx, double cy, double rx, double ry, double radians) {
  // A quarter of a unit circle as one cubic: control points at this
  // fraction of the radius along the tangents (error below 0.03 %).
  constexpr double kArc = 0.55228474983079334;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // Maps unit-circle coordinates to the ellipse: they are scaled by the radii first, then rotated,
  // then moved to the centre.
  auto at = [&](double u, double v) {
    const double x = u * rx;
    const double y = v * ry;
    return PointF{cx + x * c - y * s, cy + x * s + y * c};
  };
  // Starting on the +x axis, each arc turns a quarter towards +y.
  constexpr double kQuarters[4][6] = {
      {1, kArc, kArc, 1, 0, 1},
      {-kArc, 1, -1, kArc, -1, 0},
      {-1, -kArc, -kArc, -1, 0, -1},
      {kArc, -1, 1, -kArc, 1, 0},
  };
  // The start is the end of the ellipse's rotated x radius, which is also the end point of the
  // last quarter.
  const PointF start = at(1, 0);
  move_to(start.x, start.y);
  for (const auto& q : kQuarters) {
    const PointF a = at(q[0], q[1]);
    const PointF b = at(q[2], q[3]);
    const PointF e = at(q[4], q[5]);
    cubic_to(a.x, a.y, b.x, b.y, e.x, e.y);
  }
  // close ends the subpath and returns *this.
  return close();
}

}  // namespace tonvel_design::core
