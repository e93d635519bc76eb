#include "tonvel_ui/core/library/library_insertion.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "library_fixtures.hpp"
#include "tonvel_testing/golden.hpp"

namespace tonvel_ui::core {
namespace {

namespace lib_fx = library_fixtures;
using LI = LibraryInsertion;

const LibraryItem kGrandPiano{StdInstrument{"GrandPiano", "piano", "grand", "Keyboards"}};

const LibrarySnippet& snippet_titled(std::string_view title) {
  for (const LibrarySnippet& s : LibrarySnippet::all()) {
    if (s.title == title) return s;
  }
  throw std::out_of_range(std::string(title));
}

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
  EXPECT_EQ(LI::indent("a\n\n  b\n", 4), "    a\n\n      b\n");
  EXPECT_EQ(LI::indent("", 8), "");
}

TEST(LibraryInsertionText, InsertAboveABlankPrefixedLineOrBetweenLineFeeds) {
  EXPECT_EQ(LI::insert("x", 6, "a\n    }\n"), "a\nx\n    }\n");
  EXPECT_EQ(LI::insert("x", 0, "}"), "x\n}");
  EXPECT_EQ(LI::insert("x", 4, "a { }"), "a { \nx\n}");
}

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
      // A definition of that name is not a track.
      {"GrandPiano", "instrument grandpiano {}", "grandpiano"},
      {"#!", "", "track"},
      {"9lives", "instrument track: X {}", "track2"},
      {"D\u00e9j\u00e0 Vu", "", "d\u00e9j\u00e0_vu"},
  };
  for (const Case& c : cases) EXPECT_EQ(LI::unique_track_name(c.name, c.source), c.expected) << c.name;
}

TEST(LibraryInsertionScan, MatchingBraceSkipsStringsAndComments) {
  struct Case {
    const char* source;
    std::optional<std::size_t> close;
  };
  const Case cases[] = {
      {"{ \"}\" }", 6},        {"{ \"\\\"}\" }", 8},  // an escaped quote does not end the string
      {"{ // }\n}", 7},        {"{ /* } */ }", 10},      {"{ /*/ } */ }", 6},  // "/*/" is a whole comment
      {"{ a / b }", 8},        {"{ { } }", 6},           {"x } { { } }", 8},   // depth below zero before the first "{"
      {"{ {", std::nullopt},   {"{ // }", std::nullopt}, {"{ /* }", std::nullopt},
      {"{ \"}", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LI::matching_brace(c.source, 0), c.close) << c.source;
  EXPECT_EQ(LI::matching_brace("{}", 7), std::nullopt);
}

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
  for (const Case& c : cases) EXPECT_EQ(LI::composition_body(c.source), c.body) << c.source;
}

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
      EXPECT_EQ(c.source.substr(body->open, body->close - body->open + 1), *c.track);
    }
  }
}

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
  const std::string patch = LI::code(LibraryItem{lib_fx::engine("patch", {"x"})});
  EXPECT_EQ(patch.size(), 274u);
  EXPECT_NE(patch.find("cutoff: 1200Hz + amp * 2400"), std::string::npos);
}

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
  const auto result = LI::inserting(kGrandPiano, kSongSource);
  ASSERT_TRUE(result);
  EXPECT_TRUE(tonvel_testing::matches_golden(*result, TONVEL_FIXTURES "/library/grand_piano_inserted.tonvel"));

  // A third insertion names the track grandpiano3 and adds no second import.
  const auto third = LI::inserting(kGrandPiano, *result);
  ASSERT_TRUE(third);
  EXPECT_NE(third->find("    instrument grandpiano3: GrandPiano {\n"), std::string::npos);
  EXPECT_EQ(third->find("import std.instruments"), third->rfind("import std.instruments"));
}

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
  struct Case {
    const char* name;
    const LibraryItem& item;
    std::string source;
    std::optional<std::string> result;
  };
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
  EXPECT_EQ(LI::inserting(node, with_bus), std::nullopt);
  EXPECT_EQ(LI::inserting(example, with_bus), std::nullopt);

  // The patch engine inserted twice: the second time it is already there.
  const LibraryItem patch{lib_fx::engine("patch", {})};
  const auto once = LI::inserting(patch, with_bus);
  ASSERT_TRUE(once);
  EXPECT_EQ(LI::inserting(patch, *once), std::nullopt);
}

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
