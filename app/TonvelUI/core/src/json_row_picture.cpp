/*
 * Lays out one row of a JSON tree view as a display list. The row may get a highlight fill, and it
 * is indented by depth. Non-empty containers get a disclosure chevron. The key sits in a
 * fixed-width column, an optional reveal button sits at the right edge, and the value text is
 * elided and coloured by kind. The chevron and reveal rectangles are returned with the list so the
 * caller can use them as hit areas.
 */
#include "tonvel_ui/core/json_row_picture.hpp"

#include <algorithm>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {

using td::ColorToken;

// Each scalar kind has its own colour; objects and arrays share the secondary text colour.
ColorToken value_color(JSONRow::Kind kind) {
  switch (kind) {
    case JSONRow::Kind::string: return ColorToken::ok;
    case JSONRow::Kind::number: return ColorToken::warning;
    case JSONRow::Kind::boolean: return ColorToken::bloom;
    case JSONRow::Kind::null: return ColorToken::textTertiary;
    case JSONRow::Kind::object:
    case JSONRow::Kind::array: return ColorToken::textSecondary;
  }
  // This return is reached only for a value outside the enum's listed kinds.
  return ColorToken::textSecondary;
}

JSONRowPicture json_row_picture(const JSONRow& row, bool highlighted, bool has_span, double key_width, double width,
                                double height, td::Appearance ap) {
  using namespace json_row;
  JSONRowPicture out;
  if (highlighted) {
    out.list.push_back(
        td::FillOp{{{0, 0, width, height}}, td::with_opacity(td::color(ColorToken::accent, ap), kHighlightOpacity)});
  }
  // A negative depth indents like depth 0; each level adds kIndent.
  double x = kInset + static_cast<double>(std::max<std::int64_t>(row.depth, 0)) * kIndent;
  if (row.is_container() && row.child_count > 0) {
    // The hit rectangle covers the whole chevron cell, and the symbol is centred inside it.
    const td::RectF hit{x, (height - kChevronHeight) / 2, kChevronWidth, kChevronHeight};
    out.chevron = hit;
    out.list.push_back(td::SymbolOp{{x + (kChevronWidth - kChevronSymbol) / 2, (height - kChevronSymbol) / 2,
                                     kChevronSymbol, kChevronSymbol},
                                    row.is_expanded ? "chevron.down" : "chevron.right",
                                    td::color(ColorToken::textSecondary, ap)});
  }
  // The chevron column is reserved even when no chevron is drawn, so keys line up across rows.
  x += kChevronWidth + td::metrics::gapSmall;
  td::TextOp key{{x, 0, key_width, height}, row.key, kFont, td::color(ColorToken::wave, ap)};
  out.list.push_back(std::move(key));
  x += key_width + td::metrics::gapSmall;
  double right = width - kInset;
  if (has_span) {
    const td::RectF button{right - kButton, (height - kButton) / 2, kButton, kButton};
    out.reveal = button;
    out.list.push_back(td::SymbolOp{{button.x + (kButton - kButtonSymbol) / 2, button.y + (kButton - kButtonSymbol) / 2,
                                     kButtonSymbol, kButtonSymbol},
                                    "arrow.up.forward.square",
                                    td::color(ColorToken::accent, ap)});
    // The value must end before the button, so the right limit moves to the button's left edge.
    right = button.x;
  }
  // At least the flexible space's 4 pt before the button.
  td::TextOp value{{x, 0, std::max(right - td::metrics::gapSmall - x, 0.0), height}, row.value, kFont,
                   td::color(value_color(row.kind), ap)};
  // Elision shortens a value that is too long for the remaining width; that width is never
  // negative.
  value.elide = true;
  out.list.push_back(std::move(value));
  return out;
}

}  // namespace tonvel_ui::core
