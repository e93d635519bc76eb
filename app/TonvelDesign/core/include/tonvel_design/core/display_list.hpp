#pragma once
// A picture as data: the shared controls compute what they draw as a list of
// filled and stroked shapes, clips, text runs and symbols with explicit
// positions (in device-independent pixels, origin top left). The widgets
// only replay the list, so every picture can be checked without a screen.
// Custom-drawn views add free paths (filled by a rule or stroked with a
// width, cap and join), transforms inside saved states, and text runs placed
// on a baseline; the replayer is the only one that measures text.

#include <string>
#include <variant>
#include <vector>

#include "tonvel_design/core/color.hpp"
#include "tonvel_design/core/path.hpp"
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

enum class FillRule { nonZero, evenOdd };
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct PathFillOp {
  Path path;
  Rgba color;
  FillRule rule = FillRule::nonZero;
};

// The outline's centre line, drawn `width` wide.
struct PathStrokeOp {
  Path path;
  Rgba color;
  double width = 1;
  LineCap cap = LineCap::butt;
  LineJoin join = LineJoin::miter;
};

// Saves the transform; the matching RestoreOp brings it back.
struct SaveOp {};
struct RestoreOp {};
// Moves the origin of every following op.
struct TranslateOp {
  double dx = 0;
  double dy = 0;
};
// Turns every following op about the origin (positive turns clockwise on
// the y-down page).
struct RotateOp {
  double radians = 0;
};

// The faces of text runs: the UI and code faces of the design, a serif face
// for printed music texts, and a face holding the musical symbols.
enum class TextFace { standard, monospaced, serif, musicSymbols };

// One line of text placed on its baseline: the point `origin` lies on the
// baseline, at the fraction `anchor` of the text's advance (0 the left end,
// 0.5 the middle, 1 the right end). Sizes are in the list's units.
struct TextRunOp {
  std::string text;
  TextFace face = TextFace::standard;
  double size = 11;
  FontWeight weight = FontWeight::regular;
  bool italic = false;
  Rgba color;
  PointF origin;
  double anchor = 0;
};

using DisplayOp = std::variant<FillOp, StrokeOp, PushClipOp, PopClipOp, TextOp, SymbolOp, SpinnerOp, PathFillOp,
                               PathStrokeOp, SaveOp, RestoreOp, TranslateOp, RotateOp, TextRunOp>;
using DisplayList = std::vector<DisplayOp>;

}  // namespace tonvel_design::core
