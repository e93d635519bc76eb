/*
 * Tests how a library item becomes source text and where that text goes in a main file. Small text
 * helpers come first: number formatting, indenting, line insertion, the import line and the choice
 * of a free track name. Next come the scanners that find a composition's braces and its last
 * track, then the code each item kind produces, and then inserting(), which combines them and
 * gives nullopt when no place fits. A reference version of the three scanners is checked against
 * the real ones on random texts, and a timing case checks that broken or crowded main files are
 * scanned in linear time.
 */
#include "tonvel_ui/core/library/library_insertion.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library_fixtures.hpp"
#include "tonvel_testing/doubling.hpp"
#include "tonvel_testing/golden.hpp"

namespace tonvel_ui::core {
namespace {

namespace lib_fx = library_fixtures;
using LI = LibraryInsertion;

// Shared by several cases. The timing test also tells it apart by address.
const LibraryItem kGrandPiano{StdInstrument{"GrandPiano", "piano", "grand", "Keyboards"}};

// Looks a snippet up by title rather than by index; an unknown title throws std::out_of_range, so
// a renamed snippet makes the test fail at once.
const LibrarySnippet& snippet_titled(std::string_view title) {
  for (const LibrarySnippet& s : LibrarySnippet::all()) {
    if (s.title == title) return s;
  }
  throw std::out_of_range(std::string(title));
}

// Units match case-sensitively: "Hertz" gets no suffix. "seconds" below one second turns into
// milliseconds (0.25 gives 250ms, 0.005 gives 5ms), and 1.5 and 2 stay in seconds. Very large
// values take exponent form, as with 1e9 giving "1e+09Hz", while 999999999 is written out in full.
TEST(LibraryInsertionText, FormatNumbersWithUnits) {
  struct Case {
    double value;
    const char* unit;
    const char* text;
  };
  const Case cases[] = {
      {440, "hertz", "440Hz"}, {0.25, "seconds", "250ms"},     {1.5, "seconds", "1.5s"},
      {-6, "decibel", "-6dB"}, {0.5, "ratio", "0.5"},          {12, "semitones", "12st"},
      {0, "seconds", "0ms"},   {0.005, "seconds", "5ms"},      {-0.5, "seconds", "-500ms"},
      {2, "seconds", "2s"},    {1e9, "hertz", "1e+09Hz"},      {999'999'999, "", "999999999"},
      {-1e9, "", "-1e+09"},    {1234567.5, "", "1.23457e+06"}, {0.1, "Hertz", "0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(LI::format(c.value, c.unit), c.text) << c.value << " " << c.unit;
}

TEST(LibraryInsertionText, IndentLeavesEmptyLinesEmpty) {
  // Only lines with text get the extra spaces; a line already indented by two ends up indented by
  // six, and the empty line stays empty.
  EXPECT_EQ(LI::indent("a\n\n  b\n", 4), "    a\n\n      b\n");
  EXPECT_EQ(LI::indent("", 8), "");
}

TEST(LibraryInsertionText, InsertAboveABlankPrefixedLineOrBetweenLineFeeds) {
  // Offset 6 lands on "}" with only spaces before it on its line, so "x" becomes a whole line
  // above that line.
  EXPECT_EQ(LI::insert("x", 6, "a\n    }\n"), "a\nx\n    }\n");
  EXPECT_EQ(LI::insert("x", 0, "}"), "x\n}");
  // At offset 4 the text before it on the line ("a { ") is not blank, so the source is cut there
  // and "x" is put between two line feeds: "a { \nx\n}".
  EXPECT_EQ(LI::insert("x", 4, "a { }"), "a { \nx\n}");
}

// The import is added at most once. It goes after the last import line, even an indented one, or
// else after the header and its blank line. A text with no such place gets it appended on a new
// line, so an empty source gives "\nimport std.instruments".
TEST(LibraryInsertionText, EnsureImportPlacesOneLine) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      // Already there, even in a comment.
      {"// import std.instruments later\ncomposition \"x\" {}",
       "// import std.instruments later\ncomposition \"x\" {}"},
      {"tonvel 0.1\nimport std.music\n  import lib\n\ncomposition \"x\" {}",
       "tonvel 0.1\nimport std.music\n  import lib\nimport std.instruments\n\ncomposition \"x\" {}"},
      {"// head\ntonvel 0.1\n\ncomposition \"x\" {}",
       "// head\ntonvel 0.1\n\nimport std.instruments\ncomposition \"x\" {}"},
      {"// only a comment", "// only a comment\nimport std.instruments"},
      {"", "\nimport std.instruments"},
  };
  for (const Case& c : cases) EXPECT_EQ(LI::ensure_import("std.instruments", c.source), c.expected) << c.source;
}

// The name is lower-cased, and a space becomes "_" while non-ASCII letters stay. A name with no
// usable start ("#!", "9lives") becomes "track". Then "2", "3", … are appended to the base until a
// name is free, so "piano2" with piano2 and piano22 taken gives piano23. Only tracks, written
// "name: Type", count as taken.
TEST(LibraryInsertionText, UniqueTrackNames) {
  struct Case {
    const char* name;
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"GrandPiano", "", "grandpiano"},
      {"GrandPiano", "instrument grandpiano: GrandPiano {}", "grandpiano2"},
      {"GrandPiano", "instrument grandpiano: GrandPiano {}\ninstrument grandpiano2 : GrandPiano {}", "grandpiano3"},
      // Taken in any order; the lowest number free wins.
      {"GrandPiano", "instrument grandpiano3: G {}\ninstrument grandpiano: G {}\ninstrument grandpiano2: G {}",
       "grandpiano4"},
      {"GrandPiano", "instrument grandpiano5: G {}\ninstrument grandpiano: G {}", "grandpiano2"},
      // No candidate is written with a leading zero or as the number 1, nor
      // stands before more digits.
      {"GrandPiano", "instrument grandpiano: G {}\ninstrument grandpiano02: G {}\ninstrument grandpiano1: G {}",
       "grandpiano2"},
      {"GrandPiano", "instrument grandpiano: G {}\ninstrument grandpiano22: G {}", "grandpiano2"},
      {"Piano2", "instrument piano2: G {}\ninstrument piano22 : G {}", "piano23"},
      // A definition of that name is not a track.
      {"GrandPiano", "instrument grandpiano {}", "grandpiano"},
      {"#!", "", "track"},
      {"9lives", "instrument track: X {}", "track2"},
      {"D\u00e9j\u00e0 Vu", "", "d\u00e9j\u00e0_vu"},
  };
  for (const Case& c : cases) EXPECT_EQ(LI::unique_track_name(c.name, c.source), c.expected) << c.name;
}

// The result is the index of the brace that brings the depth from one back to zero, counting from
// the given start. Quoted strings with backslash escapes, line comments and block comments are
// skipped. An unterminated string or comment, or a text that ends first, gives nullopt.
TEST(LibraryInsertionScan, MatchingBraceSkipsStringsAndComments) {
  struct Case {
    const char* source;
    std::optional<std::size_t> close;
  };
  // In "x } { { } }" the stray "}" takes the depth to -1, so the first "{" only returns it to 0
  // and the answer is the second "}", at index 8.
  const Case cases[] = {
      {"{ \"}\" }", 6},        {"{ \"\\\"}\" }", 8},  // an escaped quote does not end the string
      {"{ // }\n}", 7},        {"{ /* } */ }", 10},      {"{ /*/ } */ }", 6},  // "/*/" is a whole comment
      {"{ a / b }", 8},        {"{ { } }", 6},           {"x } { { } }", 8},   // depth below zero before the first "{"
      {"{ {", std::nullopt},   {"{ // }", std::nullopt}, {"{ /* }", std::nullopt},
      {"{ \"}", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LI::matching_brace(c.source, 0), c.close) << c.source;
  // A start past the end finds nothing.
  EXPECT_EQ(LI::matching_brace("{}", 7), std::nullopt);
}

// The keyword counts only with nothing but blanks before it on its line. The first brace after it
// must close; otherwise the next occurrence is tried. "compositions" still matches, giving {17,
// 18}.
TEST(LibraryInsertionScan, CompositionBody) {
  struct Case {
    const char* source;
    std::optional<BraceSpan> body;
  };
  const Case cases[] = {
      {"composition \"x\" { }", BraceSpan{16, 18}},
      {"composition \"x\"\n{\n}\n", BraceSpan{16, 18}},
      {"  \tcomposition \"x\" {}", BraceSpan{19, 20}},
      {"// composition \"no\" {}\ncomposition \"y\" {}", BraceSpan{39, 40}},
      {"compositions \"x\" {}", BraceSpan{17, 18}},
      {"let composition = {}", std::nullopt},
      {"composition \"x\" {\n  instrument a: A {\n}\n", std::nullopt},
      {"composition \"x\"", std::nullopt},
  };
  // BraceSpan holds the offsets of both braces; for example {16, 18} in "composition \"x\" { }".
  for (const Case& c : cases) EXPECT_EQ(LI::composition_body(c.source), c.body) << c.source;
}

// A track is an "instrument" line with a colon before its "{"; definitions without one and buses
// are passed over. The scan resumes after a track's closing brace, so an instrument line inside a
// track's comment is not counted.
TEST(LibraryInsertionScan, LastTrackBody) {
  struct Case {
    const char* name;
    std::string source;
    std::optional<std::string> track;  // the body's text, braces included
  };
  const Case cases[] = {
      {"two tracks and a bus",
       "composition \"x\" {\n  instrument a: A { play C4 }\n  instrument b: B { rest 1/4 }\n"
       "  bus hall { effects { reverb } }\n}",
       "{ rest 1/4 }"},
      {"a definition is not a track", "composition \"x\" {\n  instrument a: A { one }\n  instrument D { model x }\n}",
       "{ one }"},
      {"instrument in a track's comment",
       "composition \"x\" {\n  instrument a: A {\n    // instrument b: B { }\n  }\n}",
       "{\n    // instrument b: B { }\n  }"},
      {"empty body", "composition \"x\" {}", std::nullopt},
      {"buses only", "composition \"x\" {\n  bus b { }\n}", std::nullopt},
      {"a track's missing brace hides every track",
       "composition \"x\" {\n  instrument a: A { play\n  instrument b: B { }\n", std::nullopt},
      {"no composition", "instrument a: A { }", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto body = LI::last_track_body(c.source);
    ASSERT_EQ(body.has_value(), c.track.has_value());
    if (body) {
      // Both offsets are inclusive, hence the "+ 1" in the length, which takes in the closing
      // brace.
      EXPECT_EQ(c.source.substr(body->open, body->close - body->open + 1), *c.track);
    }
  }
}

// An instrument becomes a track under a free lower-cased name with one play line. An engine
// becomes a definition named "My" plus its model in camel case ("_FM__bell_" gives "MyFmBell")
// with its first preset. An effect becomes an effects block with its first preset. A node becomes
// a call that here lists "in" and "cutoff" but neither the constant-only "order" nor "q".
TEST(LibraryInsertionCode, CodePerItemKind) {
  tonvel_bridge::EffectDescription gate = lib_fx::effect("gate", {});
  struct Case {
    LibraryItem item;
    const char* code;
  };
  const Case cases[] = {
      {kGrandPiano, "instrument grandpiano: GrandPiano {\n    play C4 duration 1/4\n}"},
      {{lib_fx::engine("plucked_string", {"nylon", "steel"})},
       "instrument MyPluckedString {\n    model plucked_string\n    preset nylon\n}"},
      {{lib_fx::engine("_FM__bell_", {})}, "instrument MyFmBell {\n    model _FM__bell_\n}"},
      {{lib_fx::effect("reverb", {"hall"})}, "effects { reverb hall }"},
      {{gate}, "effects { gate }"},
      {{lib_fx::node("lowpass", {lib_fx::port("in", "scalar", 0), lib_fx::port("order", "count", 2, true),
                             lib_fx::port("cutoff", "hertz", 1000), lib_fx::port("q", "scalar", 0.7)})},
       "node n = lowpass(in: 0, cutoff: 1000Hz)"},
      {{lib_fx::node("const_node", {lib_fx::port("value", "scalar", 1, true)})}, "node n = const_node()"},
      {{LibrarySnippet::all()[8]}, "tempo 90bpm"},
  };
  for (const Case& c : cases) EXPECT_EQ(LI::code(c.item), c.code) << c.item.id();
  // The "patch" engine gets its own longer text; the check pins its length at 274 and one line of
  // it.
  const std::string patch = LI::code(LibraryItem{lib_fx::engine("patch", {"x"})});
  EXPECT_EQ(patch.size(), 274u);
  EXPECT_NE(patch.find("cutoff: 1200Hz + amp * 2400"), std::string::npos);
}

// A main file holding one track, "grandpiano", and a comment in its header, so the next piano must
// take another name.
const std::string kSongSource =
    "tonvel 0.1\n"
    "// A short demo.\n"
    "\n"
    "composition \"Demo\" {\n"
    "    tempo 120bpm\n"
    "\n"
    "    instrument grandpiano: GrandPiano {\n"
    "        play C4 duration 1/4\n"
    "    }\n"
    "}\n";

TEST(LibraryInsertionPlace, GrandPianoBecomesASecondTrackWithItsImport) {
  // The golden file holds the second track and the import line added above the composition.
  const auto result = LI::inserting(kGrandPiano, kSongSource);
  ASSERT_TRUE(result);
  EXPECT_TRUE(tonvel_testing::matches_golden(*result, TONVEL_FIXTURES "/library/grand_piano_inserted.tonvel"));

  // A third insertion names the track grandpiano3 and adds no second import.
  const auto third = LI::inserting(kGrandPiano, *result);
  // The third insertion skips grandpiano and grandpiano2, and the import, found already, is not
  // added again: its first and last positions are the same.
  ASSERT_TRUE(third);
  EXPECT_NE(third->find("    instrument grandpiano3: GrandPiano {\n"), std::string::npos);
  EXPECT_EQ(third->find("import std.instruments"), third->rfind("import std.instruments"));
}

// Composition snippets go at the end of the composition body. Track snippets and effects go into
// the last track, even with a bus after it. Functions and engines go above the composition, or at
// the end of the file when there is none. When the place a kind needs is missing, the result is
// nullopt.
TEST(LibraryInsertionPlace, WhereEachKindGoes) {
  const std::string one_line = "composition \"x\" { tempo 90bpm }";
  const std::string with_bus =
      "composition \"x\" {\n    instrument a: A {\n        play C4 duration 1/4\n    }\n    bus hall {\n    }\n}\n";
  const std::string no_composition = "tonvel 0.1\nfn f() -> Number {\n    return 1\n}";
  const LibraryItem marker{snippet_titled("Marker")};
  const LibraryItem rest{snippet_titled("Rest")};
  const LibraryItem function{snippet_titled("Function")};
  const LibraryItem reverb{lib_fx::effect("reverb", {"hall"})};
  const LibraryItem organ{lib_fx::engine("organ", {})};
  // Case keeps a reference to the item, so the items are declared above the table and outlive it.
  struct Case {
    const char* name;
    const LibraryItem& item;
    std::string source;
    std::optional<std::string> result;
  };
  // With no composition a function is added after a single line feed, while an engine is set apart
  // by a blank line.
  const Case cases[] = {
      {"a one-line composition gets the text between line feeds", marker, one_line,
       "composition \"x\" { tempo 90bpm \n\n    marker \"Chorus\" at 4bars\n}"},
      {"a track snippet goes into the last track, not the bus after it", rest, with_bus,
       "composition \"x\" {\n    instrument a: A {\n        play C4 duration 1/4\n        rest 1/4\n    }\n"
       "    bus hall {\n    }\n}\n"},
      {"an effect goes into the last track", reverb, with_bus,
       "composition \"x\" {\n    instrument a: A {\n        play C4 duration 1/4\n        effects { reverb hall }\n"
       "    }\n    bus hall {\n    }\n}\n"},
      {"a function goes above the composition", function, "tonvel 0.1\n\ncomposition \"x\" {\n}\n",
       "tonvel 0.1\n\nfn double(x: Number) -> Number {\n    return x * 2\n}\n\ncomposition \"x\" {\n}\n"},
      {"an engine goes above the composition", organ, "composition \"x\" { }",
       "instrument MyOrgan {\n    model organ\n}\n\ncomposition \"x\" { }"},
      {"a function goes at the end without a composition", function, no_composition,
       no_composition + "\n" + snippet_titled("Function").code + "\n"},
      {"an engine goes at the end after one blank line", organ, no_composition,
       no_composition + "\n\ninstrument MyOrgan {\n    model organ\n}\n"},
      {"an engine after a final line feed", organ, "tonvel 0.1\n",
       "tonvel 0.1\n\ninstrument MyOrgan {\n    model organ\n}\n"},
      {"an engine already defined", organ, "instrument MyOrgan {\n}\ncomposition \"x\" {}", std::nullopt},
      {"no track for a track snippet", rest, one_line, std::nullopt},
      {"no track for an effect", reverb, "composition \"x\" {\n    instrument D { model x }\n}", std::nullopt},
      {"no composition for a track snippet", rest, no_composition, std::nullopt},
      {"no composition for a composition snippet", marker, no_composition, std::nullopt},
      {"no composition for an instrument", kGrandPiano, no_composition, std::nullopt},
      {"an unclosed composition offers no place", marker, "composition \"x\" {\n    tempo 90bpm\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LI::inserting(c.item, c.source), c.result) << c.name;

  const LibraryItem node{lib_fx::node("lowpass", {})};
  const LibraryItem example{LibraryExample::from_source("e", "/e.tonvel", "composition \"e\" {}")};
  // Nodes and examples have no place in a main file, whatever it holds.
  EXPECT_EQ(LI::inserting(node, with_bus), std::nullopt);
  EXPECT_EQ(LI::inserting(example, with_bus), std::nullopt);

  // The patch engine inserted twice: the second time it is already there.
  const LibraryItem patch{lib_fx::engine("patch", {})};
  // The first insertion defines the patch engine's instrument; inserting it again finds that
  // definition already there and gives nullopt.
  const auto once = LI::inserting(patch, with_bus);
  ASSERT_TRUE(once);
  EXPECT_EQ(LI::inserting(patch, *once), std::nullopt);
}

// The scanners as their rules read, one walk after another: what the
// scanners that walk together must agree with.
namespace quadratic_reference {

// Each call walks from its own start to the end, so running it from every brace costs quadratic
// time; the real scanner must give the same answers.
std::optional<std::size_t> matching_brace(std::string_view source, std::size_t from) {
  long depth = 0;
  bool in_string = false;
  for (std::size_t i = from; i < source.size();) {
    const char c = source[i];
    const char next = i + 1 < source.size() ? source[i + 1] : '\0';
    if (in_string) {
      // An escape skips itself and the character after it, so an escaped quote never ends the
      // string.
      if (c == '\\') {
        i += 2;
        continue;
      }
      if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '/' && next == '/') {
      // The position stops on the line feed, which the ++i below steps over. A line comment with
      // no line feed runs to the end, so nothing can close.
      i = source.find('\n', i);
      if (i == std::string_view::npos) return std::nullopt;
    } else if (c == '/' && next == '*') {
      const std::size_t close = source.find("*/", i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      i = close + 2;
      continue;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      // The depth may go below zero; only the step from one to zero closes.
      if (depth == 1) return i;
      --depth;
    }
    ++i;
  }
  return std::nullopt;
}

std::optional<BraceSpan> composition_body(std::string_view source) {
  for (std::size_t at = source.find("composition"); at != std::string_view::npos;
       at = source.find("composition", at + 1)) {
    // When no line feed comes before the keyword, rfind gives npos and the "+ 1" wraps it to 0,
    // the start of the text. A keyword at 0 is handled apart because at - 1 would underflow.
    const std::size_t line = at == 0 ? 0 : source.rfind('\n', at - 1) + 1;
    if (source.substr(line, at - line).find_first_not_of(" \t") != std::string_view::npos) continue;
    // 11 is the length of "composition", so the brace is searched for after the whole word.
    const std::size_t open = source.find('{', at + 11);
    if (open == std::string_view::npos) continue;
    // When this brace never closes, the loop tries the next occurrence of the keyword.
    if (const auto close = matching_brace(source, open)) return BraceSpan{open, *close};
  }
  return std::nullopt;
}

std::optional<BraceSpan> last_track_body(std::string_view source) {
  const auto body = composition_body(source);
  // An empty body, with the braces side by side, holds no track.
  if (!body || body->open + 1 >= body->close) return std::nullopt;
  // Cutting the text at the composition's close keeps every find inside its body.
  const std::string_view range = source.substr(0, body->close);
  std::optional<BraceSpan> last;
  for (std::size_t scan = body->open + 1; scan < body->close;) {
    const std::size_t at = range.find("instrument ", scan);
    if (at == std::string_view::npos) break;
    const std::size_t open = range.find('{', at + 11);
    // Moving one past the match before a possible continue makes sure the loop advances even when
    // this line is not a track.
    scan = at + 1;
    if (open == std::string_view::npos || range.substr(at + 11, open - at - 11).find(':') == std::string_view::npos)
      continue;
    // The match runs on the whole source, so a track closing beyond the composition's brace is
    // seen and rejected on the next line.
    const auto close = matching_brace(source, open);
    if (!close || *close >= body->close) continue;
    last = BraceSpan{open, *close};
    // Jumping past the track's close skips any instrument lines inside it.
    scan = *close + 1;
  }
  return last;
}

}  // namespace quadratic_reference

// Texts put together at random from the pieces the scanners look at, with
// every start of matching_brace: the walks made together answer as the
// walks made one by one.
TEST(LibraryInsertionScan, TheWalksTogetherAnswerAsOneByOne) {
  // The pieces are the words and signs the scanners react to, so random joins hit their edge cases
  // often.
  constexpr std::string_view kPieces[] = {"composition", "instrument ", "a", ":", "{", "}", "\"", "\\",
                                          "/",           "*",           "//", "/*", "*/", "\n", " ", "\t"};
  // A fixed seed makes every run build the same texts, so a failure can be replayed.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  const auto next = [&state](std::size_t below) {
    // A 64-bit linear congruential step; the high bits are used because the low bits of such a
    // generator repeat over short periods.
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>((state >> 33) % below);
  };
  for (int round = 0; round < 1500; ++round) {
    std::string source;
    // Each text has 0 to 39 pieces.
    const std::size_t pieces = next(40);
    for (std::size_t i = 0; i < pieces; ++i) source += kPieces[next(std::size(kPieces))];
    ASSERT_EQ(LI::composition_body(source), quadratic_reference::composition_body(source)) << source;
    ASSERT_EQ(LI::last_track_body(source), quadratic_reference::last_track_body(source)) << source;
    // Every start is tried, including the one at the very end, where both must give nullopt.
    for (std::size_t from = 0; from <= source.size(); ++from) {
      ASSERT_EQ(LI::matching_brace(source, from), quadratic_reference::matching_brace(source, from)) << source << " from " << from;
    }
  }
}

// Main files where every scan once read the rest of the text: composition
// lines that never close (the walks from their braces), that have no brace
// at all, or whose braces stand behind a quote; a composition full of
// lines that look like tracks but open none; and one whose tracks already
// take the names grandpiano, grandpiano2, … 1 MB against 2 MB, twice the
// size in less than three times the time.
TEST(LibraryInsertionScan, ABrokenMainFileIsScannedInLinearTime) {
  // An effect goes into the last track, so its place needs both scans.
  const LibraryItem reverb{lib_fx::effect("reverb", {"hall"})};
  // Each builder takes a size and returns a main file of about that size, so the same shape can be
  // timed at two sizes.
  const auto repeated = [](std::string_view piece) {
    return [piece](std::size_t size) { return tonvel_testing::repeated_to(piece, size); };
  };
  const auto within_composition = [](std::string_view piece) {
    return [piece](std::size_t size) {
      return "composition \"x\" {\n" + tonvel_testing::repeated_to(piece, size) + "}\n";
    };
  };
  // Fills a composition with grandpiano, grandpiano2, …, so naming the new track has to find the
  // first free number after all of them.
  const auto named_tracks = [](std::size_t size) {
    std::string text = "composition \"x\" {\n    instrument grandpiano: GrandPiano {}\n";
    for (std::size_t n = 2; text.size() < size; ++n) {
      text += "    instrument grandpiano" + std::to_string(n) + ": GrandPiano {}\n";
    }
    return text + "}\n";
  };
  struct Shape {
    const char* what;
    std::function<std::string(std::size_t)> make;
    const LibraryItem& item;
  };
  // Only named_tracks is a composition with a closed track; the other shapes are broken or offer
  // no track.
  const Shape shapes[] = {
      {"unclosed composition lines", repeated("composition {\n"), reverb},
      {"composition lines without a brace", repeated("composition\n"), reverb},
      {"braces behind quotes", repeated("composition \"{\n"), reverb},
      {"lines that open no track", within_composition("    instrument a: A\n"), reverb},
      {"every track name taken", named_tracks, kGrandPiano},
  };
  for (const Shape& shape : shapes) {
    std::optional<std::string> result;
    // The item is inserted into the texts built at the sizes time_doubling chooses, starting from
    // 1'000'000; result keeps the answer of the last call.
    const auto times = tonvel_testing::time_doubling(1'000'000, shape.make, [&](const std::string& source) {
      result = LI::inserting(shape.item, source);
    });
    // describe() is printed only on failure, to show the measured times.
    EXPECT_TRUE(times.grows_linearly()) << shape.what << ": " << times.describe();
    // Only the composition with tracks has a place.
    EXPECT_EQ(result.has_value(), &shape.item == &kGrandPiano) << shape.what;
  }
}

// Opening braces that never close, a stray close, an unterminated string and an open comment each
// leave the scanners with no closing brace, so no place is found.
TEST(LibraryInsertionPlace, UnbalancedSourcesEndWithoutAPlace) {
  // Every scanner walks forward only; these end at once.
  for (const char* source : {"composition {{{{", "composition } composition {", "}}}} composition \"x\" {",
                             "composition \"x\" { \"unterminated", "composition \"x\" { /* open"}) {
    EXPECT_EQ(LI::inserting(LibraryItem{snippet_titled("Marker")}, source), std::nullopt) << source;
    EXPECT_EQ(LI::last_track_body(source), std::nullopt) << source;
  }
}

}  // namespace
}  // namespace tonvel_ui::core
