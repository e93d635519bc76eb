/*
 * Tests restyle. It turns compiler syntax tokens and diagnostics, both given as UTF-8 byte
 * offsets, into per-line style runs in UTF-16 units relative to each line's start. It converts the
 * offsets through an OffsetMap built from the same source. Overlapping tokens merge into one
 * style, and diagnostics of the shown file add an underline, a mark with a tooltip, and a per-line
 * marker holding the most severe level. Empty and out-of-range tokens are skipped.
 */
#include "tonvel_ui/core/code/restyle.hpp"

#include <gtest/gtest.h>

namespace tonvel_ui::core {
namespace {

using tonvel_bridge::SyntaxClass;
using tonvel_bridge::SyntaxToken;
using tonvel_bridge::TonvelDiagnostic;
using Severity = tonvel_bridge::DiagnosticSeverity;

// The style a token kind alone gives: keywords are semibold, comments are oblique, and every other
// field is left at its default.
TextStyle colour(SyntaxClass kind) {
  TextStyle s;
  s.kind = kind;
  s.semibold = kind == SyntaxClass::Keyword;
  s.oblique = kind == SyntaxClass::Comment;
  return s;
}

TextStyle underlined(TextStyle s, Severity severity) {
  s.underline = severity;
  return s;
}

// The start and end are byte offsets into the source, and the line is a number from 1. The
// message's markup should reach the tooltip unchanged.
TonvelDiagnostic diagnostic(std::string file, std::int64_t start, std::int64_t end, std::int64_t line,
                            Severity severity = Severity::Error) {
  TonvelDiagnostic d;
  d.code = "E1001";
  d.severity = severity;
  d.message = "bad <b>thing</b>";
  d.file = std::move(file);
  d.start = start;
  d.end = end;
  d.line = line;
  return d;
}

using Runs = std::vector<StyleRun>;
// Copies line i's runs into a vector so they can be compared with EXPECT_EQ.
Runs line(const Restyle& r, std::size_t i) { return {r.line(i).begin(), r.line(i).end()}; }

Restyle restyle_of(std::u16string_view text, std::string_view utf8, const std::vector<SyntaxToken>& tokens,
                   const std::vector<TonvelDiagnostic>& diagnostics = {}) {
  return restyle(text, OffsetMap(utf8), tokens, diagnostics, "src/main.tonvel");
}

// The keyword at byte 15 opens the second line, so its run starts at 0 there; runs are
// line-relative.
TEST(Restyle, TokensColourTheirRangesLineByLine) {
  // "let x = 1 // c\nlet y" with a keyword, a number and a comment.
  const Restyle r = restyle_of(u"let x = 1 // c\nlet y", "let x = 1 // c\nlet y",
                               {{0, 3, SyntaxClass::Keyword},
                                {8, 1, SyntaxClass::Number},
                                {10, 4, SyntaxClass::Comment},
                                {15, 3, SyntaxClass::Keyword},
                                {19, 0, SyntaxClass::Identifier},  // empty: skipped
                                {40, 2, SyntaxClass::Number}});    // past the end: skipped
  ASSERT_EQ(r.line_count(), 2u);
  EXPECT_EQ(line(r, 0), (Runs{{0, 3, colour(SyntaxClass::Keyword)},
                                    {8, 1, colour(SyntaxClass::Number)},
                                    {10, 4, colour(SyntaxClass::Comment)}}));
  EXPECT_EQ(line(r, 1), (Runs{{0, 3, colour(SyntaxClass::Keyword)}}));
  EXPECT_TRUE(r.marks.empty());
  EXPECT_TRUE(r.markers.empty());
}

// The string at 3..6 covers "d\ne". It is split into {3, 1} on the first line, where it keeps the
// keyword's weight, and {0, 1} on the second line, where no keyword lies under it.
TEST(Restyle, LaterTokensAddToEarlierOnes) {
  // An identifier over part of a keyword takes the colour and keeps the
  // keyword's weight; a token across a line feed is split at it.
  const Restyle r = restyle_of(u"abcd\nef", "abcd\nef",
                               {{0, 4, SyntaxClass::Keyword}, {2, 2, SyntaxClass::Identifier}, {3, 3, SyntaxClass::String}});
  TextStyle kept_weight = colour(SyntaxClass::Identifier);
  kept_weight.semibold = true;
  TextStyle string_over_keyword = colour(SyntaxClass::String);
  string_over_keyword.semibold = true;
  EXPECT_EQ(line(r, 0), (Runs{{0, 2, colour(SyntaxClass::Keyword)}, {2, 1, kept_weight}, {3, 1, string_over_keyword}}));
  EXPECT_EQ(line(r, 1), (Runs{{0, 1, colour(SyntaxClass::String)}}));
}

// Byte 3 is unit 2, since "é" is one unit. The note at byte 5 is unit 4, and its four bytes are
// two units.
TEST(Restyle, ByteOffsetsBecomeUnits) {
  // "é = 🎵" : é is two bytes and one unit, the note four bytes and two units.
  const Restyle r = restyle_of(u"\u00E9 = \U0001F3B5", "\xC3\xA9 = \xF0\x9F\x8E\xB5",
                               {{0, 2, SyntaxClass::Identifier}, {3, 1, SyntaxClass::Operator}, {5, 4, SyntaxClass::Note}});
  EXPECT_EQ(line(r, 0), (Runs{{0, 1, colour(SyntaxClass::Identifier)},
                                    {2, 1, colour(SyntaxClass::Operator)},
                                    {4, 2, colour(SyntaxClass::Note)}}));
}

// A diagnostic's range is clamped to the text, and an empty range widens to one character. At or
// past the end it moves back onto the last character, so some visible character is always
// underlined.
TEST(Restyle, DiagnosticsUnderlineAtLeastOneCharacter) {
  struct Case {
    const char* name;
    std::u16string text;
    std::int64_t start, end;
    std::optional<Utf16Range> underline;
  };
  const Case cases[] = {
      {"a range", u"abcdef", 1, 3, Utf16Range{1, 2}},
      {"zero length takes one character", u"abcdef", 2, 2, Utf16Range{2, 1}},
      {"reversed counts as empty", u"abcdef", 4, 1, Utf16Range{4, 1}},
      {"at the end takes the last character", u"abcdef", 6, 6, Utf16Range{5, 1}},
      {"past the end takes the last character", u"abcdef", 50, 60, Utf16Range{5, 1}},
      {"running past the end is cut", u"abcdef", 4, 90, Utf16Range{4, 2}},
      {"negative offsets clamp", u"abcdef", -5, 1, Utf16Range{0, 1}},
      {"an empty text has nothing to underline", u"", 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string utf8(c.text.begin(), c.text.end());  // ASCII
    const Restyle r = restyle_of(c.text, utf8, {}, {diagnostic("src/main.tonvel", c.start, c.end, 1)});
    if (!c.underline) {
      EXPECT_TRUE(r.marks.empty());
      continue;
    }
    ASSERT_EQ(r.marks.size(), 1u);
    EXPECT_EQ(r.marks[0].range, *c.underline);
    EXPECT_EQ(r.marks[0].tooltip, "E1001: bad <b>thing</b>");
    // With no tokens, the underline run carries a default style plus the severity.
    EXPECT_EQ(line(r, 0), (Runs{{c.underline->location, c.underline->length, underlined({}, Severity::Error)}}));
  }
}

TEST(Restyle, DiagnosticsOfTheShownFileOnlyWithTheMostSevereMarkerPerLine) {
  const std::u16string text = u"let a = 1\nlet b = 2\nlet c = 3";
  const std::string utf8(text.begin(), text.end());
  const Restyle r = restyle_of(text, utf8, {{4, 1, SyntaxClass::Identifier}},
                               {diagnostic("src/main.tonvel", 4, 5, 1, Severity::Warning),
                                diagnostic("src/main.tonvel", 6, 7, 1, Severity::Error),
                                diagnostic("src/other.tonvel", 14, 15, 2, Severity::Error),
                                diagnostic("src/main.tonvel", 24, 25, 3, Severity::Hint),
                                diagnostic("src/main.tonvel", 20, 29, 3, Severity::Info)});
  EXPECT_EQ(r.markers, (std::map<std::int64_t, Severity>{{1, Severity::Error}, {3, Severity::Info}}));
  // Four marks, one for each diagnostic of src/main.tonvel.
  ASSERT_EQ(r.marks.size(), 4u);
  // The underline adds to the token's colour.
  EXPECT_EQ(line(r, 0)[0], (StyleRun{4, 1, underlined(colour(SyntaxClass::Identifier), Severity::Warning)}));
  EXPECT_TRUE(line(r, 1).empty());  // the other file's diagnostic is not drawn
  // Where two overlap, the later one's tooltip and colour show.
  EXPECT_EQ(mark_at(r.marks, 24)->severity, Severity::Info);
  EXPECT_EQ(mark_at(r.marks, 4)->severity, Severity::Warning);
  EXPECT_EQ(mark_at(r.marks, 5), nullptr);
}

// A comment over all six bytes gives {0, 3} on the first line, taking in "ab\r", and {0, 2} on the
// second line. The line feed belongs to neither run.
TEST(Restyle, CarriageReturnsStayOnTheirLine) {
  const Restyle r = restyle_of(u"ab\r\ncd", "ab\r\ncd", {{0, 6, SyntaxClass::Comment}});
  ASSERT_EQ(r.line_count(), 2u);
  EXPECT_EQ(line(r, 0), (Runs{{0, 3, colour(SyntaxClass::Comment)}}));
  EXPECT_EQ(line(r, 1), (Runs{{0, 2, colour(SyntaxClass::Comment)}}));
}

}  // namespace
}  // namespace tonvel_ui::core
