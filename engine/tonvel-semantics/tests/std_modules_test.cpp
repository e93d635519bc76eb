/*
 * Checks the built-in standard module table: the order of its entries, that each text parses
 * without diagnostics, declares version 0.1 and opens with a header comment, and that when the
 * format header is present each text already matches the formatter's output. The remaining tests
 * parse one module each and pin the exact names it defines in source order, or, for instruments,
 * every row of instrument, model and preset.
 */
#include "tonvel_semantics/std_modules.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tonvel_parser/parser.hpp"
#if __has_include("tonvel_parser/format.hpp")
#include "tonvel_parser/format.hpp"
// Defined only when the format header exists, so the layout test below compiles only in builds
// that ship the formatter.
#define TONVEL_TEST_FORMAT 1
#endif

namespace tonvel_semantics::modules {
namespace {

namespace ast = tonvel_parser::ast;
using ::testing::ElementsAre;

// Returns the names of top-level items in source order; items whose alternative has no name member
// are skipped, so only named definitions appear.
std::vector<std::string> defined_names(const ast::File& file) {
  std::vector<std::string> out;
  for (const auto& item : file.items) {
    ast::visit(
        [&](const auto& it) {
          // The requires-expression is checked at compile time for each alternative type, so no
          // list of item kinds has to be kept here.
          if constexpr (requires { it.name.name; }) out.emplace_back(it.name.name);
        },
        item);
  }
  return out;
}

TEST(StandardModules, TableOrderAndVersionLine) {
  const auto& mods = standard_modules();
  EXPECT_EQ(mods[0].name, "std.music");
  EXPECT_EQ(mods[1].name, "std.instruments");
  EXPECT_EQ(mods[2].name, "std.effects");
  for (const auto& m : mods) {
    auto parsed = tonvel_parser::parser::parse(m.text, 1);
    // Each diagnostic is a separate non-fatal failure, so all problems in a module are reported in
    // one run.
    for (const auto& d : parsed.diagnostics) ADD_FAILURE() << m.name << ": " << d.message;
    // ASSERT ends the test before the optional version is dereferenced below.
    ASSERT_TRUE(parsed.file.version) << m.name;
    EXPECT_EQ(parsed.file.version->major, 0u);
    EXPECT_EQ(parsed.file.version->minor, 1u);
    // The header comment names the module's file.
    EXPECT_TRUE(m.text.starts_with("// StandardLibrary/std/")) << m.name;
  }
}

#ifdef TONVEL_TEST_FORMAT
TEST(StandardModules, TextsAreInCanonicalLayout) {
  for (const auto& m : standard_modules()) {
    // A round trip: canonical text must format to itself, and an empty result means the formatter
    // rejected it.
    auto formatted = tonvel_parser::format::format(m.text);
    ASSERT_TRUE(formatted.has_value()) << m.name;
    EXPECT_EQ(*formatted, m.text) << m.name;
  }
}
#endif

TEST(StandardModules, MusicDefinitionsInOrder) {
  auto parsed = tonvel_parser::parser::parse(standard_modules()[0].text, 1);
  // ElementsAre checks the exact sequence, so inserting a definition anywhere means updating this
  // list at the same position.
  EXPECT_THAT(
      defined_names(parsed.file),
      ElementsAre("whole", "half", "quarter", "eighth", "sixteenth", "thirty_second", "unison",
                  "minor_second", "major_second", "minor_third", "major_third", "perfect_fourth",
                  "tritone", "perfect_fifth", "minor_sixth", "major_sixth", "minor_seventh",
                  "major_seventh", "octave_up", "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff",
                  "cents_ratio", "scale_run", "up_down", "arpeggio", "strum", "rhythm"));
}

TEST(StandardModules, EightyThreeInstrumentsEachWithModelAndPreset) {
  auto parsed = tonvel_parser::parser::parse(standard_modules()[1].text, 2);
  std::vector<std::string> rows;
  for (const auto& item : parsed.file.items) {
    const auto* ins = ast::get_if<ast::InstrumentItem>(&item);
    // Every top-level item must be an instrument; any other kind of item fails here.
    ASSERT_NE(ins, nullptr);
    ASSERT_EQ(ins->members.size(), 2u) << ins->name.name;
    const auto* model = ast::get_if<ast::ModelMember>(&ins->members[0].kind);
    const auto* preset = ast::get_if<ast::PresetMember>(&ins->members[1].kind);
    ASSERT_TRUE(model && preset) << ins->name.name;
    // Each row reads "Instrument model preset", for example "Flute flute concert".
    rows.push_back(std::string(ins->name.name) + " " + std::string(model->name.name) + " " + std::string(preset->name.name));
  }
  // The count is asserted first so the indexed checks up to rows[82] stay in range.
  ASSERT_EQ(rows.size(), 83u);
  EXPECT_EQ(rows[0], "GrandPiano piano grand");
  EXPECT_EQ(rows[10], "Dulcimer plucked_string dulcimer");
  EXPECT_EQ(rows[17], "Flute flute concert");
  EXPECT_EQ(rows[43], "SynthLead synth lead");
  EXPECT_EQ(rows[56], "Kick kick punchy");
  EXPECT_EQ(rows[76], "Woodblock modal_percussion woodblock");
  EXPECT_EQ(rows[82], "Whisper voice whisper");
  // No two names give the same sound.
  std::set<std::string> sounds;
  // Drops the instrument name and keeps the "model preset" pair, so "Kick kick punchy" becomes
  // "kick punchy"; 83 distinct pairs means no two instruments share one.
  for (const auto& r : rows) sounds.insert(r.substr(r.find(' ') + 1));
  EXPECT_EQ(sounds.size(), 83u);
}

TEST(StandardModules, EffectsDefinesSplitLevel) {
  auto parsed = tonvel_parser::parser::parse(standard_modules()[2].text, 3);
  EXPECT_THAT(defined_names(parsed.file), ElementsAre("split_level"));
}

}  // namespace
}  // namespace tonvel_semantics::modules
