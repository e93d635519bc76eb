#pragma once
// The drawing state of the score renderer over a display list: the current
// fill and stroke colours and line width, as the renderer's rules set them,
// and ops that carry them. Lengths given in staff spaces are turned into
// points by the renderer before they get here.

#include <initializer_list>
#include <string>
#include <utility>

#include "tonvel_ui/core/score/score_renderer.hpp"

namespace tonvel_ui::core::score {

using tonvel_design::core::AnchoredTextOp;
using tonvel_design::core::FillOp;
using tonvel_design::core::FillRule;
using tonvel_design::core::FontDesign;
using tonvel_design::core::FontSpec;
using tonvel_design::core::FontWeight;
using tonvel_design::core::LineJoin;
using tonvel_design::core::Path;
using tonvel_design::core::PathFillOp;
using tonvel_design::core::PathStrokeOp;
using tonvel_design::core::Shape;
using tonvel_design::core::StrokeStyle;
using tonvel_design::core::TextAnchor;

// A path built in one expression from coordinates, as the engraving rules
// give them: Outline().move_to(x, y).line_to(x2, y2).close().
class Outline {
 public:
  Outline& move_to(double x, double y) {
    path_.move_to({x, y});
    return *this;
  }
  Outline& line_to(double x, double y) {
    path_.line_to({x, y});
    return *this;
  }
  Outline& quad_to(double cx, double cy, double x, double y) {
    path_.quad_to({cx, cy}, {x, y});
    return *this;
  }
  Outline& cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    path_.cubic_to({c1x, c1y}, {c2x, c2y}, {x, y});
    return *this;
  }
  Outline& close() {
    path_.close();
    return *this;
  }
  // A straight segment as a subpath of its own.
  Outline& line(double x1, double y1, double x2, double y2) { return move_to(x1, y1).line_to(x2, y2); }
  Outline& polygon(std::initializer_list<PointF> corners) {
    bool first = true;
    for (PointF p : corners) {
      first ? path_.move_to(p) : path_.line_to(p);
      first = false;
    }
    return close();
  }
  Outline& ellipse(double cx, double cy, double rx, double ry, double radians = 0) {
    path_.add_ellipse({cx, cy}, rx, ry, radians);
    return *this;
  }
  Path take() { return std::move(path_); }

 private:
  Path path_;
};

class ScoreCanvas {
 public:
  explicit ScoreCanvas(DisplayList& out) : out_(out) {}

  Rgba fill;
  Rgba stroke;
  double line_width = 1;

  void fill_rect(double x, double y, double w, double h) {
    // A negative size is nothing drawn, not a rectangle turned over.
    if (!(w > 0) || !(h > 0)) return;
    out_.push_back(FillOp{Shape{RectF{x, y, w, h}}, fill});
  }
  void fill_path(Outline& outline, FillRule rule = FillRule::nonZero) {
    out_.push_back(PathFillOp{outline.take(), fill, rule});
  }
  void fill_path(Outline&& outline, FillRule rule = FillRule::nonZero) { fill_path(outline, rule); }
  // Butt caps and mitre joins unless a rule says otherwise.
  void stroke_path(Outline& outline, LineJoin join = LineJoin::miter) {
    StrokeStyle style;
    style.width = line_width;
    style.join = join;
    out_.push_back(PathStrokeOp{outline.take(), stroke, std::move(style)});
  }
  void stroke_path(Outline&& outline, LineJoin join = LineJoin::miter) { stroke_path(outline, join); }
  void fill_circle(double cx, double cy, double diameter) { fill_path(Outline().ellipse(cx, cy, diameter / 2, diameter / 2)); }
  // A line of text on its baseline, in the serif face (or the music-symbol
  // face), its left end, middle or right end at `origin`.
  void text(std::string s, double size, FontWeight weight, bool italic, Rgba color, PointF origin, TextAnchor anchor,
            FontDesign face = FontDesign::serif) {
    out_.push_back(AnchoredTextOp{origin, anchor, std::move(s), FontSpec{size, weight, face, italic}, color});
  }

 private:
  DisplayList& out_;
};

}  // namespace tonvel_ui::core::score
