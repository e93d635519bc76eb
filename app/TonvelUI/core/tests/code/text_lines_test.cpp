/*
 * Tests line arithmetic on UTF-16 text, where offsets and lengths are UTF-16 units. line_start and
 * line_range find the line or lines around a caret or selection. caret_report gives a line number,
 * a column and a UTF-8 byte offset, reading bytes through an OffsetMap built from the UTF-8 form
 * of the same text. The cases cover LF, CRLF, lone CR, U+2028 and U+2029, and the clamping of
 * out-of-range input.
 */
#include "tonvel_ui/core/code/caret_report.hpp"
#include "tonvel_ui/core/code/text_lines.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tonvel_base/utf8.hpp"

namespace tonvel_ui::core {
namespace {

// Builds the UTF-8 form of a test string so caret_report's byte offsets can be checked. A high
// surrogate followed by another unit is joined into one scalar; any other unit is appended as it
// stands.
std::string utf8_of(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // For U+1F3B5, stored as D83C DFB5: 0x10000 + (0x3C << 10) + 0x3B5 = 0x10000 + 0xF000 + 0x3B5
    // = 0x1F3B5.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    tonvel_base::append_utf8(out, c);
  }
  return out;
}

TEST(TextLines, LineStartsAndRanges) {
  struct Case {
    const char* name;
    std::u16string text;
    Utf16Range range;
    std::int64_t start;
    Utf16Range lines;
  };
  // Each range is {location, length}. start is line_start of the location alone, and lines is the
  // whole-line range the selection covers. For "ab\ncd" at 4, the line starts at 3 and spans {3,
  // 2}: the last line has no terminator. A CRLF is taken whole, so "ab\r\ncd" at 1 gives {0, 4}.
  const Case cases[] = {
      {"first line", u"ab\ncd", {1, 0}, 0, {0, 3}},
      {"last line has no terminator", u"ab\ncd", {4, 0}, 3, {3, 2}},
      {"CRLF is one terminator", u"ab\r\ncd", {1, 0}, 0, {0, 4}},
      {"between CR and LF is still the first line", u"ab\r\ncd", {3, 0}, 0, {0, 4}},
      {"a lone CR ends a line range", u"ab\rcd", {4, 0}, 3, {3, 2}},
      {"U+2028 ends a line range", u"ab\u2028cd", {4, 0}, 3, {3, 2}},
      {"U+2029 ends a line range", u"ab\u2029cd", {1, 0}, 0, {0, 3}},
      {"a selection ending after LF keeps to its line", u"ab\ncd", {0, 3}, 0, {0, 3}},
      {"a selection into the next line takes it", u"ab\ncd\nef", {1, 3}, 0, {0, 6}},
      {"caret at the very end after LF", u"ab\n", {3, 0}, 3, {3, 0}},
      {"offsets clamp", u"ab", {9, 9}, 0, {0, 2}},
      {"negative offsets clamp", u"ab", {-4, -1}, 0, {0, 2}},
      {"huge lengths clamp", u"ab\ncd", {1, INT64_MAX}, 0, {0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(line_start(c.text, c.range.location), c.start);
    EXPECT_EQ(line_range(c.text, c.range), c.lines);
  }
}

TEST(TextLines, CaretReports) {
  struct Case {
    const char* name;
    std::u16string text;
    std::int64_t caret;
    CaretReport report;
  };
  const Case cases[] = {
      {"second line", u"a\nbc", 4, {2, 3, 4}},
      {"é counts once in the column, twice in the offset", u"x\u00E9y", 2, {1, 3, 3}},
      {"an astral scalar is one column, four bytes", u"\U0001F3B5x", 3, {1, 3, 5}},
      {"CRLF lines count once each", u"a\r\nb\r\ncd", 7, {3, 2, 7}},
      {"a lone CR starts no new line number", u"ab\rcd", 4, {1, 2, 4}},
      {"U+2028 restarts the column only", u"ab\u2028c", 4, {1, 2, 6}},
      {"past the end clamps", u"ab", 99, {1, 3, 2}},
      {"empty text", u"", 0, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string utf8 = utf8_of(c.text);
    // The map is built from the UTF-8 bytes, so it turns a UTF-16 caret into the byte offset the
    // report carries.
    EXPECT_EQ(caret_report(c.text, OffsetMap(utf8), c.caret), c.report);
  }
}

}  // namespace
}  // namespace tonvel_ui::core
