#pragma once
// The symbols the views name (SF Symbols names, as the views were designed
// with): for each, the freedesktop icon that stands for it where a desktop
// theme has one, and our own drawing for every other desktop. Our
// drawings are single-colour: ink in black, cut-outs in white, in a 24 by
// 24 box with 2-point round strokes; the widgets tint the ink with the
// colour token the view draws the symbol in.

#include <span>
#include <string>
#include <string_view>

namespace tonvel_design::core {

struct SymbolRow {
  std::string_view name;   // the name the views use
  std::string_view theme;  // a freedesktop icon name; empty when none fits
  std::string_view svg;    // the drawing's elements, inside the 24 × 24 box
};

std::span<const SymbolRow> symbols();

// The row of `name`; none for a name not in the table.
const SymbolRow* find_symbol(std::string_view name);

// A whole SVG document of the row's drawing, in the stroke style above.
std::string symbol_svg(const SymbolRow& row);

}  // namespace tonvel_design::core
