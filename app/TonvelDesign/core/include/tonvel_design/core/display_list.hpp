#pragma once
// A picture as data: the shared controls and the plots compute what they draw
// as a list of filled and stroked shapes and paths, clips, text runs, dots,
// images and symbols with explicit positions (in device-independent pixels,
// origin top left). The widgets only replay the list, so every picture can be
// checked without a screen.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tonvel_design/core/color.hpp"
#include "tonvel_design/core/tokens.hpp"

namespace tonvel_design::core {

struct RectF {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;

  bool operator==(const RectF&) const = default;
};

enum class ShapeKind { rect, rounded, capsule };

struct Shape {
  RectF rect;
  ShapeKind kind = ShapeKind::rect;
  double radius = 0;  // rounded only

  bool operator==(const Shape&) const = default;
};

// A shape filled with a colour. A blur above 0 softens the edges over that
// many pixels (drop shadows).
struct FillOp {
  Shape shape;
  Rgba color;
  double blur = 0;
};

// A border drawn inside the shape's edge.
struct StrokeOp {
  Shape shape;
  Rgba color;
  double width = 1;
};

// Clips every following op to the shape until the matching PopClipOp.
struct PushClipOp {
  Shape shape;
};
struct PopClipOp {};

enum class TextAlign { leading, center, trailing };

struct TextOp {
  RectF box;  // the text is vertically centred in the box
  std::string text;
  FontSpec font;
  Rgba color;
  TextAlign align = TextAlign::leading;
  double letterSpacing = 0;  // extra pixels between letters
  bool upperCase = false;
  bool elide = false;  // one line, cut with an ellipsis at the box's end
  bool wrap = false;   // as many lines as the box's width needs
};

// A named symbol (freedesktop icon name or one of our own) in a box.
struct SymbolOp {
  RectF box;
  std::string name;
  Rgba color;
};

// An indeterminate progress indicator.
struct SpinnerOp {
  RectF box;
  Rgba color;
};

struct PointF {
  double x = 0;
  double y = 0;

  bool operator==(const PointF&) const = default;
};

// An outline of straight and cubic segments. Each move starts a subpath, so
// one path can hold many separate strokes: a group drawn translucently is one
// path drawn once, and its overlaps do not darken.
class Path {
 public:
  enum class Verb : std::uint8_t { move, line, cubic, close };

  void move_to(PointF p);
  void line_to(PointF p);
  // A cubic Bézier segment from the current point through two controls.
  void cubic_to(PointF control1, PointF control2, PointF end);
  // A quadratic Bézier segment, kept as the cubic that draws the same curve.
  void quad_to(PointF control, PointF end);
  void close();
  // A closed rectangle, clockwise from its top-left corner.
  void add_rect(const RectF& r);
  // A closed ellipse of radii rx and ry about `centre`, its rx axis turned
  // by `radians` (clockwise on the y-down page), as four cubic arcs.
  void add_ellipse(PointF centre, double rx, double ry, double radians = 0);
  // A closed rectangle with corners rounded by `radius` (at most half its
  // width and height; quarter circles as cubic segments), clockwise from
  // the end of its top-left corner.
  void add_rounded_rect(const RectF& r, double radius);
  void reserve(std::size_t verbs, std::size_t points);

  bool empty() const { return verbs_.empty(); }
  const std::vector<Verb>& verbs() const { return verbs_; }
  // One point per move and line, three per cubic, none per close.
  const std::vector<PointF>& points() const { return points_; }

  bool operator==(const Path&) const = default;

 private:
  std::vector<Verb> verbs_;
  std::vector<PointF> points_;
};

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// How a path is stroked, centred on its outline. The defaults are the plots':
// butt caps, mitre joins up to ten times the width, solid.
struct StrokeStyle {
  double width = 1;
  LineCap cap = LineCap::butt;
  LineJoin join = LineJoin::miter;
  double miterLimit = 10;
  // Alternating on and off lengths in pixels (not in widths); empty: solid.
  std::vector<double> dashes;
  // Pixels into the pattern at which the first dash starts.
  double dashPhase = 0;

  bool operator==(const StrokeStyle&) const = default;
};

struct PathStrokeOp {
  Path path;
  Rgba color;
  StrokeStyle style;
};

// Which parts of a self-overlapping path are inside: non-zero winding (the
// plots' rule) or even-odd.
enum class FillRule { nonZero, evenOdd };

struct PathFillOp {
  Path path;
  Rgba color;
  FillRule rule = FillRule::nonZero;
};

// Round dots of one size and colour, filled together as one shape.
struct DotsOp {
  std::vector<PointF> centres;
  double diameter = 1;
  Rgba color;
};

// Axis-aligned rectangles of one colour, their corners rounded by `radius`
// (at most half a rectangle's width and height), filled together as one
// shape: overlaps do not darken. Grid lines and note bars by the thousand:
// the painter fills such a list far faster than the same path.
struct RectsOp {
  std::vector<RectF> rects;
  double radius = 0;
  Rgba color;
};

// An image of `width` × `height` pixels, four bytes each (red, green, blue and
// one unused), rows top to bottom, stretched over the box without smoothing.
// The pixels are shared, so lists holding large images copy cheaply.
struct ImageOp {
  RectF box;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> pixels;
};

// Which point of a text's bounds is placed at the anchor: the middle of its
// leading or trailing edge, the middle of its top edge, its centre, or its
// top-leading corner; or a point of its baseline: its leading end, its middle
// or its trailing end. The bounds are the text's advance by the font's ascent
// plus descent.
enum class TextAnchor {
  leadingMid,
  trailingMid,
  topCentre,
  centre,
  topLeading,
  baselineLeading,
  baselineCentre,
  baselineTrailing,
};

// One line of text placed by a point rather than a box (axis labels).
struct AnchoredTextOp {
  PointF at;
  TextAnchor anchor = TextAnchor::leadingMid;
  std::string text;
  FontSpec font;
  Rgba color;
};

using DisplayOp = std::variant<FillOp, StrokeOp, PushClipOp, PopClipOp, TextOp, SymbolOp, SpinnerOp,
                               PathStrokeOp, PathFillOp, DotsOp, ImageOp, AnchoredTextOp, RectsOp>;
using DisplayList = std::vector<DisplayOp>;

}  // namespace tonvel_design::core
