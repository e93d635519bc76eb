#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tonvel_base/utf8.hpp"
#include "tonvel_ir/diag.hpp"
#include "tonvel_ir/diag/span_json.hpp"

namespace {

using namespace tonvel_ir::diag;

TEST(Span, ToCoversBothAndKeepsFirstFile) {
  const Span a{3, 10, 20};
  EXPECT_EQ(a.to(Span{7, 5, 15}), (Span{3, 5, 20}));
  EXPECT_EQ(a.to(Span{7, 12, 14}), (Span{3, 10, 20}));
}

TEST(Span, WrittenAsObjectOfFileStartEnd) {
  std::string out;
  tonvel_base::JsonWriter w(out, tonvel_base::JsonLayout::Compact);
  write_span(w, Span{2, 7, 4294967295u});
  EXPECT_EQ(out, R"({"file":2,"start":7,"end":4294967295})");
}

TEST(Diagnostic, BuildersReplaceOrAppend) {
  auto d = Diagnostic::make(Severity::Warning, "M4001", Span{0, 1, 2}, "msg");
  EXPECT_TRUE(d.related.empty());
  EXPECT_FALSE(d.suggestion);
  EXPECT_FALSE(d.fix);

  d = with_suggestion(std::move(d), "first");
  d = with_suggestion(std::move(d), "second");
  EXPECT_EQ(d.suggestion, "second");

  d = with_fix(std::move(d), "a", Span{0, 1, 1}, "x");
  d = with_fix(std::move(d), "b", Span{0, 2, 3}, "y");
  ASSERT_TRUE(d.fix);
  EXPECT_EQ(d.fix->title, "b");
  EXPECT_EQ(d.fix->span, (Span{0, 2, 3}));
  EXPECT_EQ(d.fix->replacement, "y");

  d = with_related(std::move(d), Span{0, 4, 5}, "one");
  d = with_related(std::move(d), Span{0, 6, 7}, "two");
  ASSERT_EQ(d.related.size(), 2u);
  EXPECT_EQ(d.related[0].message, "one");
  EXPECT_EQ(d.related[1].message, "two");
}

TEST(Diagnostic, SeverityNamesAndErrors) {
  EXPECT_EQ(severity_name(Severity::Error), "error");
  EXPECT_EQ(severity_name(Severity::Warning), "warning");
  EXPECT_EQ(severity_name(Severity::Info), "info");
  EXPECT_EQ(severity_name(Severity::Hint), "hint");
  std::vector<Diagnostic> ds{Diagnostic::warning("M4001", {}, "w")};
  EXPECT_FALSE(has_errors(ds));
  ds.push_back(Diagnostic::error("L0001", {}, "e"));
  EXPECT_TRUE(has_errors(ds));
}

struct LineColCase {
  std::string text;
  uint32_t offset;
  uint32_t line;
  uint32_t column;
};

TEST(LineIndex, LineColTable) {
  const std::string four_byte = "\xF0\x9F\x8E\xB5";  // one character, four bytes
  std::string forty;
  for (int i = 0; i < 20; ++i) forty += "a" + four_byte;
  const LineColCase cases[] = {
      {"", 0, 1, 1},
      {"", 5, 1, 1},
      {"a\nb", 0, 1, 1},
      {"a\nb", 1, 1, 2},    // the line feed ends line 1
      {"a\nb", 2, 2, 1},
      {"a\nb", 3, 2, 2},
      {"a\nb", 100, 2, 2},  // clamped to the length
      {"\xC3\xA9\n", 1, 1, 1},  // inside a two-byte character
      {"\xC3\xA9\n", 2, 1, 2},
      {"x\r\ny", 2, 1, 3},  // a carriage return is a character
      {"x\r\ny", 3, 2, 1},
      {forty, static_cast<uint32_t>(forty.size()), 1, 41},
      {"\xFF\xFEz", 2, 1, 3},   // invalid bytes count one each
      {"\xF0\x9F\x8E", 3, 1, 4},  // a truncated sequence: three invalid bytes
  };
  for (const auto& c : cases) {
    LineIndex index(c.text);
    auto [line, column] = line_col(index, c.text, c.offset);
    EXPECT_EQ(line, c.line) << "offset " << c.offset << " in '" << c.text << "'";
    EXPECT_EQ(column, c.column) << "offset " << c.offset << " in '" << c.text << "'";
  }
}

TEST(LineIndex, LineStarts) {
  EXPECT_EQ(LineIndex("").line_starts(), (std::vector<uint32_t>{0}));
  EXPECT_EQ(LineIndex("ab\n\ncd\n").line_starts(), (std::vector<uint32_t>{0, 3, 4, 7}));
}

// Editor positions count UTF-16 units: é is one, U+1F3B5 (four UTF-8 bytes)
// two.
TEST(LineIndex, Utf16PositionTable) {
  const std::string note = "\xF0\x9F\x8E\xB5";
  const LineColCase cases[] = {
      {"a\xC3\xA9" "b", 3, 0, 2},
      {"a\xC3\xA9" "b", 2, 0, 1},  // inside é: its start
      {"a\xC3\xA9" "b", 100, 0, 3},
      {note + "x", 4, 0, 2},
      {note + "x", 2, 0, 0},
      {"ab\ncd", 3, 1, 0},  // a line start belongs to its line
      {"ab\n", 3, 1, 0},    // after the final line feed: the empty last line
      {"\n\xC3\xA9", 2, 1, 0},  // inside é: back to its start, the line start
      {"\xFF\xFEz", 2, 0, 2},
  };
  for (const auto& c : cases) {
    LineIndex index(c.text);
    auto [line, character] = index.utf16_position(c.text, c.offset);
    EXPECT_EQ(line, c.line) << "offset " << c.offset << " in '" << c.text << "'";
    EXPECT_EQ(character, c.column) << "offset " << c.offset << " in '" << c.text << "'";
  }
}

// The walker answers what utf16_position answers, for offsets in ascending
// order (continuing along a line), repeated, falling back within a line,
// jumping between lines, past the end and inside characters; the text mixes
// one-, two- and four-byte characters, invalid bytes, stray continuation
// bytes and CRLF line ends.
TEST(LineIndex, Utf16WalkerMatchesUtf16Position) {
  const std::string text =
      "a\xC3\xA9\xF0\x9F\x8E\xB5z\xFF\x80\x80q\r\n\n\xE2\x82\xAC\xE2\x82x \xF0\x9F\x8E\xB5\xF0\x9F";
  const LineIndex index(text);
  const auto size = static_cast<uint32_t>(text.size());
  std::vector<uint32_t> offsets;
  for (uint32_t o = 0; o <= size + 2; ++o) offsets.push_back(o);
  for (uint32_t o = 0; o <= size; ++o) offsets.insert(offsets.end(), {o, o, size - o, o / 2, 3, o});
  Utf16Walker walker(index, text);
  for (uint32_t o : offsets) {
    EXPECT_EQ(walker.position(o), index.utf16_position(text, o)) << "offset " << o;
  }
}

// Long lines are counted from marks along them; every answer is the one a
// count from the line's start gives. The text has two long lines of mixed
// characters (one, two and four bytes, invalid and stray continuation
// bytes) around a short one.
TEST(LineIndex, LongLinesAnswerAsIfCountedFromTheirStart) {
  const std::string piece = "ab\xC3\xA9\xF0\x9F\x8E\xB5\xFF\x80z\t";
  std::string line;
  while (line.size() < 5 * LineIndex::kMarkStride) line += piece;
  const std::string text = line + "\nshort\r\n" + line + "\xF0\x9F";
  const LineIndex index(text);
  const auto size = static_cast<uint32_t>(text.size());
  uint32_t line_no = 1;
  uint32_t start = 0;
  for (uint32_t o = 0; o <= size; ++o) {
    // Characters fully before o on its line, decoded from the line's start.
    uint32_t column = 1;
    for (size_t pos = start; pos < o;) {
      const auto d = tonvel_base::decode_utf8(text, pos);
      if (pos + d.length > o) break;
      pos += d.length;
      ++column;
    }
    EXPECT_EQ(index.line_col(text, o), std::make_pair(line_no, column)) << "offset " << o;
    // A fresh walker counts from the line's start.
    const auto position = index.utf16_position(text, o);
    EXPECT_EQ(position, Utf16Walker(index, text).position(o)) << "offset " << o;
    // And back from the editor's position at the start of a character.
    if (o == size || !tonvel_base::is_continuation_byte(static_cast<unsigned char>(text[o]))) {
      EXPECT_EQ(index.offset_of_utf16(text, position.first, position.second), o) << "offset " << o;
    }
    if (o < size && text[o] == '\n') {
      ++line_no;
      start = o + 1;
    }
  }
}

struct OffsetCase {
  std::string text;
  uint32_t line;
  uint32_t character;
  uint32_t offset;
};

TEST(LineIndex, OffsetOfUtf16Table) {
  const std::string note = "\xF0\x9F\x8E\xB5";
  const OffsetCase cases[] = {
      {"ab\ncd", 0, 9, 2},   // past the line's end: its line feed
      {"ab\ncd", 1, 9, 5},   // past the last line's end: the text's end
      {"ab\ncd", 7, 0, 5},   // past the last line
      {"ab\ncd", 1, 1, 4},
      {"ab\r\ncd", 0, 9, 3},  // CRLF: between the carriage return and the line feed
      {"ab\r\ncd", 0, 2, 2},
      {note + "x", 0, 1, 4},     // between the two units of the pair: after the character
      {note + "x", 0, 2, 4},
      {note + "x", 0, 3, 5},
      {"a\xC3\xA9" "b", 0, 2, 3},
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    LineIndex index(c.text);
    EXPECT_EQ(index.offset_of_utf16(c.text, c.line, c.character), c.offset)
        << "(" << c.line << ", " << c.character << ") in '" << c.text << "'";
  }
}

}  // namespace
