#pragma once
// The picture of the editor's line gutter: a strip 52 points wide left of
// the text with the number of every visible line, right-aligned 8 points
// from its edge and centred on the line's first row, the caret's line in the
// label colour and the others in the tertiary one, a 6-point dot beside each
// line that has a diagnostic (red for an error, orange for a warning, blue
// otherwise) and a one-point separator along the right edge.

#include <cstdint>
#include <map>
#include <vector>

#include "tonvel_bridge/compile_result.hpp"
#include "tonvel_design/core/color.hpp"
#include "tonvel_design/core/display_list.hpp"

namespace tonvel_ui::core {

inline constexpr double kGutterWidth = 52;

// One visible line: its number, the top of its block and the height of its
// first row, in gutter coordinates.
struct GutterLine {
  std::int64_t number = 1;
  double y = 0;
  double height = 0;
};

struct GutterInput {
  std::vector<GutterLine> lines;
  double height = 0;
  double font_size = 13;
  std::int64_t current_line = 1;
  std::map<std::int64_t, tonvel_bridge::DiagnosticSeverity> markers;
};

// The number font's size: two points below the editor's, at least 9.
double gutter_number_size(double font_size);

tonvel_design::core::DynamicColor severity_color(tonvel_bridge::DiagnosticSeverity severity);

tonvel_design::core::DisplayList gutter_display_list(const GutterInput& input,
                                                     tonvel_design::core::Appearance appearance);

}  // namespace tonvel_ui::core
