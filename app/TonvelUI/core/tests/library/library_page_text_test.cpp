/*
 * Tests for LibraryPageText, which turns bridge descriptions and catalogue contents into the exact
 * strings shown on the library page. Each test builds its inputs by hand and compares whole
 * strings, so spacing, separators and number formatting are all part of what is checked.
 */
#include "tonvel_ui/core/library/library_page_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tonvel_ui/core/library/library_catalogue.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_bridge::ParamDescription;
using tonvel_bridge::PatchPortDescription;

// Builds a parameter that differs from the others only in unit, bounds and default. The name stays
// "p" and the choices stay empty, so each case tests one rule.
ParamDescription page_param(std::string unit, double min, double max, double def) {
  ParamDescription p;
  p.name = "p";
  p.unit = std::move(unit);
  p.min = min;
  p.max = max;
  p.default_value = def;
  return p;
}

// "%g" numbers, the two spaces before the default, and the space an
// unknown unit leaves behind (three spaces then).
TEST(LibraryPageText, ParameterValueTexts) {
  struct Case {
    ParamDescription param;
    const char* text;
  };
  // With choices set, the numeric bounds do not appear in the text, so zero bounds are enough
  // here. The expected text lists the choices joined by " | " and then the default choice.
  ParamDescription choice = page_param("choice", 0, 0, 0);
  choice.choices = std::vector<std::string>{"sine", "saw"};
  choice.default_choice = "saw";
  // Has the "choice" unit but no choice list, and is expected to produce an empty string rather
  // than a numeric range.
  ParamDescription bare_choice = page_param("choice", 0, 1, 0);
  // Unit rules seen here: "ratio" prints as "0–1". A "_list" unit prints "list of" plus the
  // element's symbol. "scalar_list" has no element symbol, so it prints just "list". "furlongs" is
  // unknown, so its symbol is empty.
  const std::vector<Case> cases{
      {page_param("hertz", 20, 20000, 440), "20 … 20000 Hz  (default 440)"},
      {page_param("seconds", 0.00001, 0.5, 0.25), "1e-05 … 0.5 s  (default 0.25)"},
      {page_param("ratio", 0, 1, 0.333333333), "0 … 1 0–1  (default 0.333333)"},
      {page_param("furlongs", -1, 1000000, 0), "-1 … 1e+06   (default 0)"},
      {page_param("count", 1, 16, 4), "1 … 16 count  (default 4)"},
      {page_param("hertz_list", 0, 20000, 100), "list of Hz"},
      {page_param("scalar_list", 0, 1, 0), "list"},
      {choice, "sine | saw  (default saw)"},
      {bare_choice, ""},
  };
  // The unit is streamed into the failure message so that a failing row names itself.
  for (const Case& c : cases) EXPECT_EQ(LibraryPageText::value_text(c.param), c.text) << c.param.unit;
}

TEST(LibraryPageText, PortRangesAndUnits) {
  // The positional fields are name, unit, default 1200, min 20, max 20000, constant_only false,
  // and a final empty string.
  PatchPortDescription port{"cutoff", "hertz", 1200, 20, 20000, false, ""};
  EXPECT_EQ(LibraryPageText::port_range_text(port), "20 … 20000 Hz  (default 1200)");
  port.unit = "volts";
  port.constant_only = true;
  // "volts" has no symbol, which leaves the same double gap as an unknown parameter unit.
  // constant_only adds " · constant only" after the default.
  EXPECT_EQ(LibraryPageText::port_range_text(port), "20 … 20000   (default 1200) · constant only");
  EXPECT_EQ(LibraryPageText::unit_text("degrees"), "°");
  // Unit lookup is case-sensitive: "Hertz" is not "hertz", so it gives no symbol.
  EXPECT_EQ(LibraryPageText::unit_text("Hertz"), "");
}

TEST(LibraryPageText, MixRoundsHalvesUpAndRangesDefaultToEveryNote) {
  // 0.125 is 12.5 %, and the half rounds up to 13.
  EXPECT_EQ(LibraryPageText::mix_text(0.125), "13 %");
  EXPECT_EQ(LibraryPageText::mix_text(1), "100 %");
  EXPECT_EQ(LibraryPageText::mix_text(0), "0 %");

  // A default engine's range spans every note, which prints as C-1 to G9. The separator argument
  // is inserted exactly as given.
  tonvel_bridge::EngineDescription engine;
  EXPECT_EQ(LibraryPageText::range_text(engine, " – "), "C-1 – G9");
  // Only the first and last range values appear: 21 is A0 and 108 is C8. The middle value 60 is
  // not shown.
  engine.range = {21, 60, 108};
  EXPECT_EQ(LibraryPageText::range_text(engine, " to "), "A0 to C8");
}

TEST(LibraryPageText, CountsAndInsertHelp) {
  LibraryCatalogue catalogue;
  catalogue.instruments = {StdInstrument{"GrandPiano", "piano", std::nullopt, ""}};
  tonvel_bridge::EngineDescription engine;
  // Two engines with three presets each give the "6 presets" total. The one effect has none, and
  // patch nodes and examples stay empty, so they count as 0.
  engine.presets.resize(3);
  catalogue.registry.engines = {engine, engine};
  catalogue.registry.effects.resize(1);
  EXPECT_EQ(LibraryPageText::counts(catalogue),
            "1 named instruments · 2 engines, 6 presets · 1 effects, 0 presets · 0 patch nodes · 0 examples");

  LibrarySnippet track{"t", "", "track", ""};
  LibrarySnippet top{"u", "", "top", ""};
  // The insert help depends on the snippet's scope: "track" appends to the last track, and "top"
  // adds to the composition. An example gets no help text, and an effect has its own sentence.
  EXPECT_EQ(LibraryPageText::insert_help({track}), "Adds the snippet at the end of the last track");
  EXPECT_EQ(LibraryPageText::insert_help({top}), "Adds the snippet to the composition");
  EXPECT_EQ(LibraryPageText::insert_help({LibraryExample{}}), "");
  EXPECT_EQ(LibraryPageText::insert_help({tonvel_bridge::EffectDescription{}}),
            "Adds this effect to the last track of the composition");
}

}  // namespace
}  // namespace tonvel_ui::core
