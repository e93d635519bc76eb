// Go to definition, find references and the outline.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/services_fixture.hpp"

namespace tonvel_compiler::services {
namespace {

using testing::ServicesFixture;
using tonvel_semantics::resolve::DefKind;

// The entry imports `lib` (file 4, after the three standard modules).
const std::string kNavLib = "// tones\nconst tone = 3\n";
const std::string kNavMain =
    "import lib\n"
    "let a = tone\n"
    "let b = tone + tone\n"
    "let c = quarter\n";

struct NavFixture : ServicesFixture {
  // Every NavFixture serves the module lib from memory, so the entry's import resolves without
  // touching the disk.
  NavFixture() { loader.modules["lib"] = kNavLib; }
  // Finds the nth occurrence, counting from 0, by searching again from one byte past the previous
  // hit.
  std::uint32_t at(const std::string& needle, std::size_t nth = 0) const {
    std::size_t pos = kNavMain.find(needle);
    while (nth-- > 0) pos = kNavMain.find(needle, pos + 1);
    return static_cast<std::uint32_t>(pos);
  }
};

TEST(Definition, InAnImportedModule) {
  NavFixture f;
  // The offset is 32 + 2 = 34, inside the word, so a cursor in the middle of a name still
  // resolves.
  const auto loc = f.services.definition("main.tonvel", kNavMain, f.at("tone", 1) + 2, f.loader);
  ASSERT_TRUE(loc);
  EXPECT_EQ(*loc, (Location{"lib", 4, 15, 19, 2, 7, 2, 11}));
}

TEST(Definition, InAStandardModule) {
  NavFixture f;
  const auto loc = f.services.definition("main.tonvel", kNavMain, f.at("quarter"), f.loader);
  ASSERT_TRUE(loc);
  EXPECT_EQ(loc->path, "std.music");
  EXPECT_EQ(loc->file_id, 1u);
  EXPECT_EQ(loc->line, 10u);
  EXPECT_EQ(loc->column, 7u);
  EXPECT_EQ(loc->end_column, 14u);
}

TEST(Definition, NothingOnWhiteSpace) {
  NavFixture f;
  // The offset is 17 + 1 = 18, the blank between "=" and "tone".
  const std::uint32_t space = f.at("= tone") + 1;
  EXPECT_FALSE(f.services.definition("main.tonvel", kNavMain, space, f.loader));
  EXPECT_TRUE(f.services.references("main.tonvel", kNavMain, space, f.loader).empty());
  // An offset far past the text gives no definition.
  EXPECT_FALSE(f.services.definition("main.tonvel", kNavMain, 1000000, f.loader));
}

TEST(References, DefinitionFirstThenUsesByFileAndOffset) {
  NavFixture f;
  // The list holds the definition first, then the uses ordered by file and offset; the "tones" in
  // lib's comment is not among them.
  const auto refs = f.services.references("main.tonvel", kNavMain, f.at("tone", 2), f.loader);
  ASSERT_EQ(refs.size(), 4u);
  EXPECT_EQ(refs[0], (Location{"lib", 4, 15, 19, 2, 7, 2, 11}));
  EXPECT_EQ(refs[1], (Location{"main.tonvel", 0, f.at("tone"), f.at("tone") + 4, 2, 9, 2, 13}));
  EXPECT_EQ(refs[2].start, f.at("tone", 1));
  EXPECT_EQ(refs[3].start, f.at("tone", 2));
  EXPECT_EQ(refs[3].line, 3u);
  EXPECT_EQ(refs[3].column, 16u);
}

TEST(References, FromTheDefinitionInTheEntryFile) {
  ServicesFixture f;
  const std::string text = "const k = 1\nlet a = k + k\n";
  // Offset 6 is the "k" of the definition. Its uses sit at 12 + 8 = 20 and 20 + 4 = 24, after the
  // 12-byte first line.
  const auto refs = f.services.references("main.tonvel", text, 6, f.loader);
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[0].start, 6u);
  EXPECT_EQ(refs[1].start, 20u);
  EXPECT_EQ(refs[2].start, 24u);
}

TEST(References, ColumnsCountCharacters) {
  ServicesFixture f;
  // In UTF-8, "é" takes 2 bytes and the note takes 4. Counting characters puts the final k at
  // column 16, while a byte count would give 20 and UTF-16 units 17.
  const std::string text = "const k = 1\nlet a = \"é🎵\" + k\n";
  const auto refs = f.services.references("main.tonvel", text, static_cast<std::uint32_t>(text.rfind('k')), f.loader);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[1].start, text.rfind('k'));
  EXPECT_EQ(refs[1].line, 2u);
  EXPECT_EQ(refs[1].column, 16u);
  EXPECT_EQ(refs[1].end_column, 17u);
}

TEST(LocationOf, UnknownFileGivesEmptyPathAndLineOne) {
  const SourceMap none;
  // Span fields here are file 3, start 10 and end 20. The empty map has no file 3, so the path is
  // empty and every line and column is 1.
  EXPECT_EQ(location_of(none, tonvel_ir::diag::Span{3, 10, 20}), (Location{"", 3, 10, 20, 1, 1, 1, 1}));
}

// Names, kinds and nesting of the outline, compared as an indented text.
void outline(const std::vector<DocumentSymbol>& symbols, int depth, std::string& out) {
  for (const auto& s : symbols) {
    // Each level indents by two spaces, and the kind is written with its JSON name.
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + s.name + " (" +
           std::string(tonvel_semantics::resolve::def_kind_json(s.kind)) + ")\n";
    outline(s.children, depth + 1, out);
  }
}

TEST(DocumentSymbols, NestedInSourceOrder) {
  ServicesFixture f;
  const std::string text =
      "const base = 1\n"
      "let loose = 2\n"
      "fn shift(x) {\n"
      "    let y = x + 1\n"
      "    const k = 2\n"
      "    return y + k\n"
      "}\n"
      "pattern riff(root) {\n"
      "    play root\n"
      "}\n"
      "instrument Lead {\n"
      "    model synth\n"
      "}\n"
      "composition \"Song\" {\n"
      "    instrument lead: Lead {\n"
      "        play C4\n"
      "    }\n"
      "    bus verb {\n"
      "    }\n"
      "}\n";
  const auto symbols = f.services.document_symbols("main.tonvel", text, f.loader);
  std::string got;
  outline(symbols, 0, got);
  // The expected outline keeps the top-level let but leaves out the function's let y, and nests
  // only k under shift.
  EXPECT_EQ(got,
            "base (constant)\n"
            "loose (constant)\n"
            "shift (function)\n"
            "  k (constant)\n"
            "riff (pattern)\n"
            "Lead (instrument)\n"
            "Song (composition)\n"
            "  lead (track)\n"
            "  verb (bus)\n");
  ASSERT_EQ(symbols.size(), 6u);
  const DocumentSymbol& shift = symbols[2];
  EXPECT_EQ(shift.detail, "fn shift(x)");
  EXPECT_EQ(shift.selection.start, text.find("shift"));
  EXPECT_EQ(shift.range.start, text.find("fn shift"));
  EXPECT_EQ(shift.range.line, 3u);
  EXPECT_EQ(shift.range.end_line, 7u);
  // An empty text gives an empty outline.
  EXPECT_TRUE(f.services.document_symbols("main.tonvel", "", f.loader).empty());
}

}  // namespace
}  // namespace tonvel_compiler::services
