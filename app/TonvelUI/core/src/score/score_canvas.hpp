#pragma once
// The drawing state of the score renderer over a display list: the current
// fill and stroke colours and line width, as the renderer's rules set them,
// and ops that carry them. Lengths given in staff spaces are turned into
// points by the renderer before they get here.

#include <string>
#include <utility>

#include "tonvel_ui/core/score/score_renderer.hpp"

namespace tonvel_ui::core::score {

using tonvel_design::core::FillOp;
using tonvel_design::core::FillRule;
using tonvel_design::core::FontWeight;
using tonvel_design::core::LineCap;
using tonvel_design::core::LineJoin;
using tonvel_design::core::Path;
using tonvel_design::core::PathFillOp;
using tonvel_design::core::PathStrokeOp;
using tonvel_design::core::Shape;
using tonvel_design::core::TextFace;
using tonvel_design::core::TextRunOp;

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
  void fill_path(Path path, FillRule rule = FillRule::nonZero) {
    out_.push_back(PathFillOp{std::move(path), fill, rule});
  }
  void stroke_path(Path path, LineJoin join = LineJoin::miter) {
    out_.push_back(PathStrokeOp{std::move(path), stroke, line_width, LineCap::butt, join});
  }
  void fill_circle(double cx, double cy, double diameter) { fill_path(Path().ellipse(cx, cy, diameter / 2, diameter / 2)); }
  // A text run in the serif face (or the music-symbol face).
  void text(std::string s, double size, FontWeight weight, bool italic, Rgba color, PointF origin, double anchor,
            TextFace face = TextFace::serif) {
    out_.push_back(TextRunOp{std::move(s), face, size, weight, italic, color, origin, anchor});
  }

 private:
  DisplayList& out_;
};

}  // namespace tonvel_ui::core::score
