/*
 * Implements the source scanners. White space follows the pattern meaning of \s, using ICU's
 * general category for the Unicode separators. Identifiers are ASCII only. Line starts are found
 * by checking the bytes just before the offset.
 */
#include "source_scan.hpp"

#include <unicode/uchar.h>

#include "tonvel_base/utf8.hpp"

namespace tonvel_ui::core::source_scan {

bool is_pattern_space(char32_t c) {
  // Tab, line feed, form feed and carriage return are control characters in Unicode, not
  // separators, so they are listed explicitly.
  if (c == U'\t' || c == U'\n' || c == U'\f' || c == U'\r') return true;
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::size_t skip_spaces(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const auto d = tonvel_base::decode_utf8(text, pos);
    // Invalid UTF-8 stops the skip, leaving the offset at the malformed byte.
    if (!d.valid || !is_pattern_space(d.cp)) break;
    pos += d.length;
  }
  return pos;
}

std::size_t identifier_end(std::string_view text, std::size_t pos) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  // A digit or other byte cannot start an identifier, and returning pos unchanged signals that
  // none was found.
  if (pos >= text.size() || !letter(text[pos])) return pos;
  ++pos;
  while (pos < text.size() && (letter(text[pos]) || (text[pos] >= '0' && text[pos] <= '9'))) ++pos;
  return pos;
}

bool at_line_start(std::string_view text, std::size_t pos) {
  if (pos == 0) return true;
  // pos may equal text.size(), the end of the text. Anything beyond it is rejected before text[pos
  // - 1] is read.
  if (pos > text.size()) return false;
  const char before = text[pos - 1];
  if (before == '\n' || before == '\r') return true;
  // U+0085 is C2 85; U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
  const std::string_view head = text.substr(0, pos);
  // ends_with on the prefix matches a multi-byte terminator that ends exactly at pos.
  return head.ends_with("\xC2\x85") || head.ends_with("\xE2\x80\xA8") || head.ends_with("\xE2\x80\xA9");
}

}  // namespace tonvel_ui::core::source_scan
