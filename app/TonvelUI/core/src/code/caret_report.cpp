/*
 * Turns a UTF-16 caret position, clamped into the text, into a one-based line, a one-based column
 * counted in scalars from the line start, and the matching UTF-8 offset.
 */
#include "tonvel_ui/core/code/caret_report.hpp"

#include <algorithm>

#include "tonvel_ui/core/code/text_lines.hpp"

namespace tonvel_ui::core {

CaretReport caret_report(std::u16string_view text, const OffsetMap& map, std::int64_t location) {
  const std::int64_t caret = clamp_offset(text, location);
  const std::u16string_view before = text.substr(0, static_cast<std::size_t>(caret));
  CaretReport report;
  report.line = 1 + std::count(before.begin(), before.end(), u'\n');
  report.column = 1 + scalar_count(before.substr(static_cast<std::size_t>(line_start(text, caret))));
  report.offset = map.utf8_from_utf16(caret);
  return report;
}

}  // namespace tonvel_ui::core
