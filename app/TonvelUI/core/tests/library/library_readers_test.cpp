/*
 * Tests for the library's readers: the built-in snippet list, the parser for the named-instrument
 * source text, and the loader that reads example files from a folder. The parser cases are a table
 * of the tolerant reading rules, including inputs that yield nothing. The loader tests fill
 * temporary folders with files of many kinds to check filtering, ordering, the size cap, symlink
 * resolution and named pipes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/library/library_example.hpp"
#include "tonvel_ui/core/library/library_snippet.hpp"
#include "tonvel_ui/core/library/std_instrument.hpp"

namespace tonvel_ui::core {
namespace {

// The scope order is fixed: nine "track" snippets, then two "composition", then one "top". Each
// snippet's code must be non-empty, with no tab, no trailing newline and no space before a line
// break or at the end.
TEST(LibrarySnippet, TwelveInScopeOrderWithCleanCode) {
  const auto all = LibrarySnippet::all();
  ASSERT_EQ(all.size(), 12u);
  std::vector<std::string> scopes;
  for (const LibrarySnippet& s : all) scopes.push_back(s.scope);
  std::vector<std::string> expected(9, "track");
  expected.insert(expected.end(), {"composition", "composition", "top"});
  EXPECT_EQ(scopes, expected);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string& code = all[i].code;
    SCOPED_TRACE(all[i].title);
    EXPECT_FALSE(code.empty());
    EXPECT_FALSE(code.ends_with('\n'));
    EXPECT_EQ(code.find(" \n"), std::string::npos);
    EXPECT_EQ(code.find("\t"), std::string::npos);
    EXPECT_FALSE(code.ends_with(' '));
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(all[j].title, all[i].title);  // ids stay unique
  }
}

// One parser case: a label shown through SCOPED_TRACE, the source text, and the instruments
// expected in order.
struct ParseCase {
  const char* name;
  const char* source;
  std::vector<StdInstrument> expected;
};

TEST(StdInstrument, ReadsBlocksGroupsAndOddShapes) {
  // Rules these cases pin down: the last comment line before a block becomes its group, but a
  // "Description:" line does not. A comment inside a block leaves the group as it was. Colons and
  // semicolons separate words in a one-line block. A block without a model, or one still open at
  // the end, is dropped. The first "}" closes a block. A repeated "instrument" line inside a block
  // only updates model and preset. An instrument line counts only when it leads its line after
  // spaces.
  const ParseCase cases[] = {
      {"standard shape with header",
       "// ZUPH Tonvel\n// File: std/instruments.tonvel\n// Description: named instruments\n//\n"
       "// Author: someone\n// Contact: x@y\ntonvel 0.1\n\n"
       "// Keyboards \u2014 hybrid modal piano.\ninstrument GrandPiano {\n    model piano\n    preset grand\n}\n"
       "instrument Organ {\n    model organ\n}\n",
       {{"GrandPiano", "piano", "grand", "Keyboards \u2014 hybrid modal piano."},
        {"Organ", "organ", {}, "Keyboards \u2014 hybrid modal piano."}}},
      {"one-line block", "instrument Bell{ model: bell; preset: tubular }", {{"Bell", "bell", "tubular", ""}}},
      {"no model line drops the block, the next reads",
       "instrument A {\n    preset x\n}\ninstrument B {\n    model b\n}\n",
       {{"B", "b", {}, ""}}},
      {"nested braces close at the first \"}\"",
       "instrument P {\n  model patch\n  graph {\n    out x\n  }\n  preset late\n}\n",
       {{"P", "patch", {}, ""}}},
      {"a second instrument line only overwrites model and preset",
       "instrument A {\n  model a\n  instrument B { model b preset q\n}\n",
       {{"A", "b", "q", ""}}},
      {"a comment inside a block keeps the block's group",
       "// One\ninstrument A {\n// Two\n  model a\n}\ninstrument B {\n  model b\n}\n",
       {{"A", "a", {}, "One"}, {"B", "b", {}, "One"}}},
      {"a description continued on a second line is a group until a real one",
       "// Description: long\n// continues here\ninstrument A {\nmodel a\n}\n// Real\ninstrument B {\nmodel b\n}",
       {{"A", "a", {}, "continues here"}, {"B", "b", {}, "Real"}}},
      {"tabs trim but do not split words", "\tinstrument\tA {\n\tmodel\tpiano\n  model x\n}\n", {}},
      {"indented instrument line counts, a word before it does not",
       "   instrument A {\nmodel a\n}\nlet instrument B {\nmodel b\n}\n",
       {{"A", "a", {}, ""}}},
      {"an unclosed block at the end is dropped", "instrument A {\n model a\n preset p\n", {}},
      {"model word without a value leaves the model", "instrument A {\n model a\n model\n}", {{"A", "a", {}, ""}}},
      {"empty text", "", {}},
  };
  // SCOPED_TRACE labels each expectation with the case name, because EXPECT_EQ on whole vectors
  // does not say which case failed.
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StdInstrument::parse(c.source), c.expected);
  }
}

TEST(StdInstrument, ReadsTheShippedStandardLibrary) {
  // The file path comes from the TONVEL_STANDARD_LIBRARY build macro, so this test reads the real
  // shipped file rather than a fixture.
  const std::string source = tonvel_testing::read_file(TONVEL_STANDARD_LIBRARY "/std/instruments.tonvel");
  ASSERT_FALSE(source.empty());
  const auto instruments = StdInstrument::parse(source);
  ASSERT_FALSE(instruments.empty());
  EXPECT_EQ(instruments.front().name, "GrandPiano");
  EXPECT_EQ(instruments.front().model, "piano");
  EXPECT_EQ(instruments.front().preset, "grand");
  // Every shipped instrument has to sit under some group comment, or it would have an empty group.
  for (const auto& instrument : instruments) EXPECT_FALSE(instrument.group.empty()) << instrument.name;
}

TEST(LibraryExample, SummaryAndImportsFromTheText) {
  struct Case {
    const char* source;
    const char* summary;
    bool needs_project;
  };
  // The summary is the first "// Description:" line, trimmed of spaces and tabs, and later
  // description lines are ignored. An empty first description gives an empty summary even if
  // comment text follows. needs_project becomes true when an unindented or indented import names a
  // module outside std.*. Imports inside comments do not count.
  const Case cases[] = {
      {"// Description:  A waltz.\t\n// Description: second\ncomposition \"x\" {}", "A waltz.", false},
      {"// Description:\n// more", "", false},
      {"composition \"x\" {}", "", false},
      {"import std.music\n  import std.instruments\n", "", false},
      {"import std.music\nimport parts.drums\n", "", true},
      {"import std\n", "", true},  // the module std itself is not a standard module
      {"// import parts.drums\n", "", false},
      {"    import lib\n", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The source must come back unchanged, so from_source only reads it.
    const LibraryExample example = LibraryExample::from_source("n", "/x/n.tonvel", c.source);
    EXPECT_EQ(example.summary, c.summary);
    EXPECT_EQ(example.needs_project, c.needs_project);
    EXPECT_EQ(example.source, c.source);
  }
}

// Collects the names in their returned order, so that the order itself can be compared.
std::vector<std::string> example_names(const std::vector<LibraryExample>& examples) {
  std::vector<std::string> names;
  for (const auto& e : examples) names.push_back(e.name);
  return names;
}

// Expected result: only regular files ending in lowercase ".tonvel" at the top level load, named
// without the extension. "upper.TONVEL", "notes.txt", the subfolder file and the directory named
// folder.tonvel are left out. bad.tonvel is skipped while after_bad still loads. Byte order places
// "." and uppercase "C" before the lowercase names.
TEST(LibraryExample, LoadsOnlyReadableSourcesOfTheFolderInByteOrder) {
  tonvel_testing::TempDir dir("tonvel-library-examples");
  dir.write("Examples/b.tonvel", "// Description: bee\n");
  dir.write("Examples/a.tonvel", "");
  dir.write("Examples/C.tonvel", "");
  dir.write("Examples/.hidden.tonvel", "");
  dir.write("Examples/upper.TONVEL", "");
  dir.write("Examples/notes.txt", "");
  dir.write("Examples/lib/deep.tonvel", "");
  dir.write("Examples/bad.tonvel", std::string("ok \xff\xfe bytes"));
  dir.write("Examples/after_bad.tonvel", "");
  std::filesystem::create_directory(dir / "Examples/folder.tonvel");
  // Loading goes through this symlink to check that a linked folder is followed.
  std::filesystem::create_directory_symlink(dir / "Examples", dir / "link");

  const auto examples = LibraryExample::load(dir / "link");
  EXPECT_EQ(example_names(examples), (std::vector<std::string>{".hidden", "C", "a", "after_bad", "b"}));
  ASSERT_EQ(examples.size(), 5u);
  EXPECT_EQ(examples[4].summary, "bee");
  // Links in the folder's path are resolved.
  EXPECT_EQ(examples[4].url, dir / "Examples/b.tonvel");

  // A folder that does not exist yields an empty list rather than an error.
  EXPECT_TRUE(LibraryExample::load(dir / "missing").empty());
}

// Files exactly kMaxBytes long still load, and a file one byte longer is skipped.
TEST(LibraryExample, FourMebibytesPassOneByteMoreDoesNot) {
  tonvel_testing::TempDir dir("tonvel-library-examples");
  dir.write("exact.tonvel", std::string(LibraryExample::kMaxBytes, 'a'));
  dir.write("over.tonvel", std::string(LibraryExample::kMaxBytes + 1, 'a'));
  EXPECT_EQ(example_names(LibraryExample::load(dir.path())), std::vector<std::string>{"exact"});
}

// Opening a FIFO for reading waits for a writer, so this test only returns if the loader skips the
// pipe without opening it that way. The regular file next to it must still load.
TEST(LibraryExample, NamedPipeIsSkippedWithoutBlocking) {
  tonvel_testing::TempDir dir("tonvel-library-examples");
  ASSERT_EQ(::mkfifo((dir / "pipe.tonvel").c_str(), 0600), 0);
  dir.write("song.tonvel", "");
  EXPECT_EQ(example_names(LibraryExample::load(dir.path())), std::vector<std::string>{"song"});
}

}  // namespace
}  // namespace tonvel_ui::core
