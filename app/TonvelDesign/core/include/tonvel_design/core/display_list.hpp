#pragma once
// A picture as data: the shared controls compute what they draw as a list of
// filled and stroked shapes, clips, text runs and symbols with explicit
// positions (in device-independent pixels, origin top left). The widgets
// only replay the list, so every picture can be checked without a screen.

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

using DisplayOp = std::variant<FillOp, StrokeOp, PushClipOp, PopClipOp, TextOp, SymbolOp, SpinnerOp>;
using DisplayList = std::vector<DisplayOp>;

}  // namespace tonvel_design::core
