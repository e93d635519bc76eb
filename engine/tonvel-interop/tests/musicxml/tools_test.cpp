// The MusicXML of every test composition checked by outside tools: xmllint
// for well-formedness, LilyPond's musicxml2ly for an import by another
// notation program. A missing tool fails the test with its package name.

#include <gtest/gtest.h>

#include "support/compile.hpp"
#include "support/compositions.hpp"
#include "support/tools.hpp"
#include "tonvel_interop/musicxml/musicxml.hpp"

namespace tonvel_interop::musicxml {
namespace {

namespace fs = std::filesystem;

// The tool's path; a clear failure when it is not installed.
fs::path require_tool(const char* name, const char* package) {
  auto found = testing::find_tool(name);
  if (!found) {
    ADD_FAILURE() << name << " is not installed (Debian package " << package
                  << ", see scripts/install-deps)";
    return {};
  }
  return *found;
}

// Writes the composition's MusicXML into `dir` and returns the file name.
std::string write_composition(const testing::Composition& c, const fs::path& dir) {
  const std::string file = c.name + ".musicxml";
  testing::write_file(dir / file,
                      program_to_musicxml(testing::compile_program(c.source)).text);
  return file;
}

TEST(MusicXmlTools, EveryCompositionIsWellFormed) {
  const fs::path xmllint = require_tool("xmllint", "libxml2-utils");
  if (xmllint.empty()) return;
  testing::TempDir dir;
  for (const testing::Composition& c : testing::compositions()) {
    const std::string file = write_composition(c, dir.path());
    // --nonet: the document type names a DTD on the web; never fetch it.
    const testing::ToolRun run = testing::run_tool(xmllint, {"--noout", "--nonet", file}, dir.path());
    EXPECT_EQ(run.exit_code, 0) << c.name << "\n" << run.output;
    EXPECT_EQ(run.output, "") << c.name;
  }
}

TEST(MusicXmlTools, LilyPondImportsTheCompositions) {
  const fs::path musicxml2ly = require_tool("musicxml2ly", "lilypond");
  if (musicxml2ly.empty()) return;
  testing::TempDir dir;
  // One of each: tuplets, ties and chords over bar lines, four voices, a
  // metre change, a flat key with accidentals, marks and a transposition.
  for (const char* name : {"tuplets", "ties_over_bar_lines", "four_voices", "metre_change",
                           "key_flats", "accidentals", "articulations_and_chords", "transposed"}) {
    const testing::Composition c{name, testing::composition_source(name)};
    const std::string file = write_composition(c, dir.path());
    const std::string ly = c.name + ".ly";
    const testing::ToolRun run =
        testing::run_tool(musicxml2ly, {"--output=" + ly, file}, dir.path());
    EXPECT_EQ(run.exit_code, 0) << name << "\n" << run.output;
    EXPECT_EQ(run.output.find("rror"), std::string::npos) << name << "\n" << run.output;
    EXPECT_EQ(run.output.find("Traceback"), std::string::npos) << name << "\n" << run.output;
    const std::string text = testing::read_file(dir.path() / ly);
    // The notes arrived: LilyPond's text has the part's music in it.
    EXPECT_NE(text.find("\\new Staff"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace tonvel_interop::musicxml
