/*
 * Pulls the geometry out of a renderer DisplayList so tests can check what was drawn. Each helper
 * walks the ops, keeps one variant kind through std::get_if, and matches the path's verb sequence
 * against a shape. A path keeps its points in one flat array, so walkers move an index forward by
 * point_count for each verb. Nothing is cached: each query rescans the list, and has_segment and
 * run_with build the full vector first.
 */
#pragma once
// Reading the score renderer's display lists as geometry: straight strokes,
// filled ellipses (heads, dots), filled polygons and text runs.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_design/core/display_list.hpp"

namespace tonvel_ui::core::score::test_support {

using namespace tonvel_design::core;

// A straight stroke: its two ends and the stroke style's width.
struct Segment {
  PointF a;
  PointF b;
  double width = 0;
};

using Verb = Path::Verb;

// How many entries of the flat points array a verb uses: three for a cubic (two controls and the
// end), none for close, and one for any other verb.
inline std::size_t point_count(Verb verb) { return verb == Verb::cubic ? 3 : verb == Verb::close ? 0 : 1; }

// Every straight subpath (move then one line) of every stroke.
inline std::vector<Segment> stroked_segments(const DisplayList& list) {
  std::vector<Segment> out;
  for (const DisplayOp& op : list) {
    const auto* s = std::get_if<PathStrokeOp>(&op);
    if (!s) continue;
    const auto& verbs = s->path.verbs();
    const auto& points = s->path.points();
    // The index of the first point of verb v, kept in step by the point_count at the end of each
    // pass.
    std::size_t at = 0;
    for (std::size_t v = 0; v < verbs.size(); ++v) {
      // Only a move followed by exactly one line, then the end or another move, counts. So
      // move,line,move,line gives two segments, while a polyline move,line,line gives none.
      if (verbs[v] == Verb::move && v + 1 < verbs.size() && verbs[v + 1] == Verb::line &&
          (v + 2 == verbs.size() || verbs[v + 2] == Verb::move)) {
        // points[at] is the move's point and points[at + 1] is the line's end.
        out.push_back({points[at], points[at + 1], s->style.width});
      }
      at += point_count(verbs[v]);
    }
  }
  return out;
}

// Absolute, inclusive tolerance; the default only forgives rounding.
inline bool near(double a, double b, double tolerance = 1e-9) { return std::fabs(a - b) <= tolerance; }
inline bool near(PointF a, PointF b, double tolerance = 1e-9) { return near(a.x, b.x, tolerance) && near(a.y, b.y, tolerance); }

inline bool has_segment(const DisplayList& list, PointF a, PointF b, double tolerance = 1e-9) {
  for (const Segment& s : stroked_segments(list)) {
    // Matches the segment in either direction, because a stroke may be drawn from either end.
    if ((near(s.a, a, tolerance) && near(s.b, b, tolerance)) || (near(s.a, b, tolerance) && near(s.b, a, tolerance))) {
      return true;
    }
  }
  return false;
}

struct Ellipse {
  PointF centre;
  // The length of the axis through the path's first point.
  double axis = 0;
  Rgba color;
  FillRule rule = FillRule::nonZero;
  // A ring: a second ellipse inside.
  bool ring = false;
};

// Filled shapes that are one or two ellipses (move, four cubics, close).
inline std::vector<Ellipse> filled_ellipses(const DisplayList& list) {
  std::vector<Ellipse> out;
  for (const DisplayOp& op : list) {
    const auto* f = std::get_if<PathFillOp>(&op);
    if (!f) continue;
    const auto& verbs = f->path.verbs();
    // One ellipse is move, four cubics and close, which is six verbs; a ring is two such groups,
    // which is twelve.
    const bool one = verbs.size() == 6;
    const bool two = verbs.size() == 12;
    if (!one && !two) continue;
    bool ellipse = true;
    for (std::size_t k = 0; k < verbs.size(); ++k) {
      // Each group of six must be move, cubic ×4, close, so any other twelve-verb path is skipped.
      const Verb want = k % 6 == 0 ? Verb::move : k % 6 == 5 ? Verb::close : Verb::cubic;
      ellipse = ellipse && verbs[k] == want;
    }
    if (!ellipse) continue;
    const auto& p = f->path.points();
    // Points 0, 3, 6 and 9 are the move point and the ends of the first three cubics, each cubic
    // using three points. These are the four on-curve quadrant points of the first ellipse, and
    // their mean is its centre. For a ring, only the outer group is read.
    const PointF c{(p[0].x + p[3].x + p[6].x + p[9].x) / 4, (p[0].y + p[3].y + p[6].y + p[9].y) / 4};
    // The axis runs from point 0 to point 6, the end of the second cubic, which lies opposite it.
    out.push_back({c, std::hypot(p[0].x - p[6].x, p[0].y - p[6].y), f->color, f->rule, two});
  }
  return out;
}

inline std::vector<AnchoredTextOp> text_runs(const DisplayList& list) {
  std::vector<AnchoredTextOp> out;
  for (const DisplayOp& op : list) {
    if (const auto* t = std::get_if<AnchoredTextOp>(&op)) out.push_back(*t);
  }
  return out;
}

// The first run of the text.
inline std::optional<AnchoredTextOp> run_with(const DisplayList& list, const std::string& text) {
  for (const AnchoredTextOp& r : text_runs(list)) {
    if (r.text == text) return r;
  }
  return std::nullopt;
}

// The corners of every filled polygon made of straight sides.
inline std::vector<std::vector<PointF>> filled_polygons(const DisplayList& list) {
  std::vector<std::vector<PointF>> out;
  for (const DisplayOp& op : list) {
    const auto* f = std::get_if<PathFillOp>(&op);
    // Empty paths are skipped so that front() and back() are valid.
    if (!f || f->path.empty()) continue;
    const auto& verbs = f->path.verbs();
    bool straight = verbs.front() == Verb::move && verbs.back() == Verb::close;
    // Every verb between the first and the last must be a line. A bare move,close also passes and
    // yields its single point, since close adds no point.
    for (std::size_t k = 1; k + 1 < verbs.size(); ++k) straight = straight && verbs[k] == Verb::line;
    if (straight) out.push_back(f->path.points());
  }
  return out;
}

// Rectangle fills are copied out whole, with no shape test.
inline std::vector<FillOp> filled_rects(const DisplayList& list) {
  std::vector<FillOp> out;
  for (const DisplayOp& op : list) {
    if (const auto* f = std::get_if<FillOp>(&op)) out.push_back(*f);
  }
  return out;
}

}  // namespace tonvel_ui::core::score::test_support
