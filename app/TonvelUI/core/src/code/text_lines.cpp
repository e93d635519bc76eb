#include "tonvel_ui/core/code/text_lines.hpp"

#include <algorithm>

namespace tonvel_ui::core {
namespace {

bool ends_line(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029'; }

// Just past the terminator of the line holding index i (the text's end on
// the last line).
std::int64_t line_end_after(std::u16string_view text, std::int64_t i) {
  const auto size = static_cast<std::int64_t>(text.size());
  for (; i < size; ++i) {
    if (!ends_line(text[i])) continue;
    if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n') return i + 2;
    return i + 1;
  }
  return size;
}

// The end of a range from a clamped location, without overflowing on huge
// lengths.
std::int64_t range_end(std::u16string_view text, std::int64_t location, std::int64_t length) {
  return location + std::min<std::int64_t>(std::max<std::int64_t>(length, 0),
                                           static_cast<std::int64_t>(text.size()) - location);
}

}  // namespace

std::int64_t clamp_offset(std::u16string_view text, std::int64_t offset) {
  return std::min<std::int64_t>(std::max<std::int64_t>(offset, 0), static_cast<std::int64_t>(text.size()));
}

std::int64_t line_start(std::u16string_view text, std::int64_t offset) {
  const std::int64_t at = clamp_offset(text, offset);
  for (std::int64_t i = at; i > 0; --i) {
    const char16_t c = text[i - 1];
    if (!ends_line(c)) continue;
    // A carriage return followed by a line feed ends its line after the
    // line feed, so an offset between the two is still on that line.
    if (c == u'\r' && i < static_cast<std::int64_t>(text.size()) && text[i] == u'\n') continue;
    return i;
  }
  return 0;
}

Utf16Range line_range(std::u16string_view text, Utf16Range range) {
  const std::int64_t location = clamp_offset(text, range.location);
  const std::int64_t end = range_end(text, location, range.length);
  const std::int64_t start = line_start(text, location);
  const std::int64_t last = end > location ? end - 1 : location;
  return {start, line_end_after(text, last) - start};
}

std::u16string_view slice(std::u16string_view text, Utf16Range range) {
  const std::int64_t location = clamp_offset(text, range.location);
  const std::int64_t end = range_end(text, location, range.length);
  return text.substr(static_cast<std::size_t>(location), static_cast<std::size_t>(end - location));
}

std::int64_t scalar_count(std::u16string_view text) {
  std::int64_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++count) {
    const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
  }
  return count;
}

}  // namespace tonvel_ui::core
