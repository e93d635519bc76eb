/*
 * Draws the line-number gutter as a display list for the given appearance: a background fill, one
 * right-aligned number per visible line with the current line in the text colour and the rest in
 * tertiary, a coloured dot on lines that have a diagnostic marker, and a 1-wide hairline at the
 * right edge.
 */
#include "tonvel_ui/core/code/gutter.hpp"

#include <algorithm>
#include <string>

#include "tonvel_design/core/system_colors.hpp"
#include "tonvel_design/core/tokens.hpp"

namespace tonvel_ui::core {
namespace {

namespace design = tonvel_design::core;

// The gutter's own background, a shade apart from the text's: sRGB (0.965,
// 0.965, 0.975) in light and (0.105, 0.105, 0.133) in dark, to 8 bits.
constexpr design::DynamicColor kGutterBackground{design::hex(0xF6F6F9), design::hex(0x1B1B22)};
// Gap between the numbers' trailing edge and the gutter's right edge.
constexpr double kNumberInset = 8;
constexpr double kDotX = 6;
constexpr double kDotSize = 6;

}  // namespace

// Numbers are two sizes smaller than the text but never below 9, so 10 gives 9 and 14 gives 12.
double gutter_number_size(double font_size) { return std::max(font_size - 2, 9.0); }

design::DynamicColor severity_color(tonvel_bridge::DiagnosticSeverity severity) {
  switch (severity) {
    case tonvel_bridge::DiagnosticSeverity::Error: return design::system_colors::red;
    case tonvel_bridge::DiagnosticSeverity::Warning: return design::system_colors::orange;
    case tonvel_bridge::DiagnosticSeverity::Info:
    case tonvel_bridge::DiagnosticSeverity::Hint: break;
  }
  // Info, Hint and any value the switch does not list get blue.
  return design::system_colors::blue;
}

design::DisplayList gutter_display_list(const GutterInput& input, design::Appearance appearance) {
  design::DisplayList list;
  list.push_back(design::FillOp{{{0, 0, kGutterWidth, input.height}}, kGutterBackground.resolve(appearance)});
  const design::FontSpec font{gutter_number_size(input.font_size), design::FontWeight::regular,
                              design::FontDesign::standard};
  const design::Rgba current = design::color(design::ColorToken::text, appearance);
  const design::Rgba other = design::color(design::ColorToken::textTertiary, appearance);
  for (const GutterLine& line : input.lines) {
    design::TextOp number;
    number.box = {0, line.y, kGutterWidth - kNumberInset, line.height};
    number.text = std::to_string(line.number);
    number.font = font;
    number.color = line.number == input.current_line ? current : other;
    number.align = design::TextAlign::trailing;
    list.push_back(std::move(number));
    if (const auto marker = input.markers.find(line.number); marker != input.markers.end()) {
      // The dot is centred vertically on the line's box.
      const design::RectF dot{kDotX, line.y + line.height * 0.5 - kDotSize / 2, kDotSize, kDotSize};
      list.push_back(design::FillOp{{dot, design::ShapeKind::capsule}, severity_color(marker->second).resolve(appearance)});
    }
  }
  // Drawn last, so the separator lies over the background along the gutter's right edge.
  list.push_back(design::FillOp{{{kGutterWidth - 1, 0, 1, input.height}},
                                design::color(design::ColorToken::hairline, appearance)});
  return list;
}

}  // namespace tonvel_ui::core
