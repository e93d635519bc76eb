#pragma once
// Display lists read as geometry, for comparing a picture with the numbers
// its rules give: each op becomes its kind, its coordinates in order
// (rectangles as x, y, width, height, lists of them one after another;
// paths as all their points; texts as their anchor) and its text. Two lists match when kinds and texts are
// equal and every coordinate is within 1e-9.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tonvel_design/core/display_list.hpp"

namespace tonvel_ui::core::picture_geometry {

struct Geo {
  std::string kind;
  std::vector<double> v;
  std::string text;
};

inline std::vector<double> path_points(const tonvel_design::core::Path& path) {
  std::vector<double> out;
  for (const auto& p : path.points()) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
  return out;
}

inline std::vector<Geo> geometry(const tonvel_design::core::DisplayList& list) {
  namespace td = tonvel_design::core;
  std::vector<Geo> out;
  for (const td::DisplayOp& op : list) {
    if (const auto* f = std::get_if<td::FillOp>(&op)) {
      const td::RectF& r = f->shape.rect;
      out.push_back({"fill", {r.x, r.y, r.w, r.h}, {}});
    } else if (const auto* s = std::get_if<td::PathStrokeOp>(&op)) {
      out.push_back({"stroke", path_points(s->path), {}});
    } else if (const auto* p = std::get_if<td::PathFillOp>(&op)) {
      out.push_back({"fill-path", path_points(p->path), {}});
    } else if (const auto* r = std::get_if<td::RectsOp>(&op)) {
      std::vector<double> v;
      for (const td::RectF& q : r->rects) v.insert(v.end(), {q.x, q.y, q.w, q.h});
      out.push_back({"rects", std::move(v), {}});
    } else if (const auto* t = std::get_if<td::AnchoredTextOp>(&op)) {
      out.push_back({"text", {t->at.x, t->at.y}, t->text});
    } else {
      out.push_back({"other", {}, {}});
    }
  }
  return out;
}

// The bounds of each subpath (a move and what follows it): for rounded
// rectangles, whose cubic handles lie on their edges, the rectangle.
inline std::vector<tonvel_design::core::RectF> subpath_bounds(const tonvel_design::core::Path& path) {
  namespace td = tonvel_design::core;
  std::vector<td::RectF> out;
  const auto& points = path.points();
  std::size_t k = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool open = false;
  const auto take = [&](const td::PointF& p) {
    x0 = std::fmin(x0, p.x);
    y0 = std::fmin(y0, p.y);
    x1 = std::fmax(x1, p.x);
    y1 = std::fmax(y1, p.y);
  };
  for (const td::Path::Verb verb : path.verbs()) {
    switch (verb) {
      case td::Path::Verb::move:
        if (open) out.push_back({x0, y0, x1 - x0, y1 - y0});
        x0 = x1 = points[k].x;
        y0 = y1 = points[k].y;
        open = true;
        ++k;
        break;
      case td::Path::Verb::line:
        take(points[k++]);
        break;
      case td::Path::Verb::cubic:
        for (int i = 0; i < 3; ++i) take(points[k++]);
        break;
      case td::Path::Verb::close:
        break;
    }
  }
  if (open) out.push_back({x0, y0, x1 - x0, y1 - y0});
  return out;
}

inline void expect_rects(const std::vector<tonvel_design::core::RectF>& got,
                         const std::vector<tonvel_design::core::RectF>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " #" << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " #" << i;
    EXPECT_NEAR(got[i].w, want[i].w, 1e-9) << what << " #" << i;
    EXPECT_NEAR(got[i].h, want[i].h, 1e-9) << what << " #" << i;
  }
}

inline void expect_geometry(const std::vector<Geo>& got, const std::vector<Geo>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << what << " op " << i;
    EXPECT_EQ(got[i].text, want[i].text) << what << " op " << i;
    ASSERT_EQ(got[i].v.size(), want[i].v.size()) << what << " op " << i << " (" << got[i].kind << ")";
    for (std::size_t j = 0; j < got[i].v.size(); ++j)
      EXPECT_NEAR(got[i].v[j], want[i].v[j], 1e-9) << what << " op " << i << " value " << j;
  }
}

// Points of vertical segments from `top` to `bottom` at each x.
inline std::vector<double> verticals(const std::vector<double>& xs, double top, double bottom) {
  std::vector<double> out;
  for (const double x : xs) out.insert(out.end(), {x, top, x, bottom});
  return out;
}

// The 1-point-wide rectangles of vertical grid lines from `top` to `bottom`
// centred on each x, as "rects" values.
inline std::vector<double> line_rects(const std::vector<double>& xs, double top, double bottom) {
  std::vector<double> out;
  for (const double x : xs) out.insert(out.end(), {x - 0.5, top, 1, bottom - top});
  return out;
}

}  // namespace tonvel_ui::core::picture_geometry
