#pragma once
// One row of the JSON tree view as a picture: indentation by depth, the
// disclosure chevron of a container with children, the key, the value text
// coloured by kind (cut at the end when too long), the "Show in the code"
// button of a row with a span, and the highlight of the current search
// match. The key is measured by the caller (the widget knows the font);
// the rectangles that take clicks come with the picture.

#include <optional>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/json_tree.hpp"

namespace tonvel_ui::core {

namespace json_row {
inline constexpr double kHeight = 19;
inline constexpr double kInset = 6;        // before the indentation and after the button
inline constexpr double kIndent = 14;      // per level
inline constexpr double kChevronWidth = 12;
inline constexpr double kChevronHeight = 14;
inline constexpr double kChevronSymbol = 8;
inline constexpr double kButton = 14;      // the "Show in the code" button
inline constexpr double kButtonSymbol = 11;
inline constexpr double kHighlightOpacity = 0.25;
inline constexpr tonvel_design::core::FontSpec kFont = tonvel_design::core::fonts::code(11);
}  // namespace json_row

struct JSONRowPicture {
  tonvel_design::core::DisplayList list;
  // Where a click expands or collapses the row, and where it shows the
  // row's span in the code.
  std::optional<tonvel_design::core::RectF> chevron;
  std::optional<tonvel_design::core::RectF> reveal;
};

// The colour of a row's value text.
tonvel_design::core::ColorToken value_color(JSONRow::Kind kind);

JSONRowPicture json_row_picture(const JSONRow& row, bool highlighted, bool has_span, double key_width, double width,
                                double height, tonvel_design::core::Appearance ap);

}  // namespace tonvel_ui::core
