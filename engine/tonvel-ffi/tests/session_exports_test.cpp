/*
 * Exercises the compiler session's export, file-export, MIDI-import, format and highlight entry
 * points through their C interface. Each call returns a string that `take` turns into a
 * std::string and `take_json` parses into a JSON document. Most tests start either from an empty
 * session made by `tonvel_compiler_new` or from `compiled_session()`, which already holds a
 * compiled program. Files are written under the fixture's project folder, and one test compares
 * bytes allocated before and after a compile.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "compiled_session.hpp"
#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_testing/project_folder.hpp"

namespace tonvel_ffi {
namespace {

using nlohmann::json;

class SessionExportsTest : public tonvel_testing::ProjectFolder {
 protected:
  // Joins a file name onto the fixture's project folder, so every written or read file stays
  // inside it.
  std::string out(std::string_view name) const { return (root_ / name).string(); }
};

TEST_F(SessionExportsTest, JsonExportsWithoutProgram) {
  SessionPtr session(tonvel_compiler_new());
  // With no program, only the syntax-tree export answers plain `null`; every other kind, even an
  // unknown one, reports the missing program instead.
  EXPECT_EQ(take(tonvel_compiler_export_json(session.get(), "ast")), "null");
  for (const char* kind : {"program", "graph", "score", "timeline", "nonsense"}) {
    EXPECT_EQ(take(tonvel_compiler_export_json(session.get(), kind)), R"({"error":"there is no compiled program"})");
  }
  // A null session or kind gets the null-pointer error, which also carries `"ok":false`, unlike
  // the export errors above.
  EXPECT_EQ(take(tonvel_compiler_export_json(nullptr, "ast")), R"({"error":"null pointer","ok":false})");
  EXPECT_EQ(take(tonvel_compiler_export_json(session.get(), nullptr)), R"({"error":"null pointer","ok":false})");
}

TEST_F(SessionExportsTest, JsonExportsWithProgram) {
  SessionPtr session = compiled_session();
  // Kind names are case-sensitive, so "AST" is unknown even though "ast" works.
  EXPECT_EQ(take(tonvel_compiler_export_json(session.get(), "AST")), R"({"error":"unknown export 'AST'"})");
  EXPECT_EQ(take_json(tonvel_compiler_export_json(session.get(), "ast")), json::parse(session->ast_json()));
  json program = take_json(tonvel_compiler_export_json(session.get(), "program"));
  EXPECT_EQ(program["title"], "t");
  json graph = take_json(tonvel_compiler_export_json(session.get(), "graph"));
  EXPECT_TRUE(graph.is_object());
  EXPECT_FALSE(graph.contains("error"));
  json score = take_json(tonvel_compiler_export_json(session.get(), "score"));
  EXPECT_TRUE(score.is_object());
  json timeline = take_json(tonvel_compiler_export_json(session.get(), "timeline"));
  EXPECT_EQ(timeline["title"], "t");
  // The compiled program is titled "t" and has two tracks, which the program and timeline exports
  // both reflect.
  EXPECT_EQ(timeline["tracks"].size(), 2u);

  // Rerouting the first track's output to bus 999 makes the graph export fail; the failure comes
  // back as an object holding only a string error.
  own_program(*session).tracks.front().output = tonvel_ir::music::Output::to_bus(999);
  json broken = take_json(tonvel_compiler_export_json(session.get(), "graph"));
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_TRUE(broken["error"].is_string());
}

// A syntax tree's document is dozens of times its source, so a compile that
// wrote one would allocate more than the document itself; the export writes
// it when asked.
TEST_F(SessionExportsTest, CompileWritesNoSyntaxTreeUntilAsked) {
  // Builds 300 patterns, arp0 to arp299, to make the source large, then appends the two-track
  // program.
  std::string source;
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    source += "pattern arp" + n + "(notes: List<Pitch>, step: Duration = 1/8) {\n";
    source += "    for p in notes {\n        play p duration step velocity 0.5 + 0.1 * (" + n + " % 3)\n    }\n}\n";
  }
  source += kTwoTracks;
  SessionPtr session(tonvel_compiler_new());

  const std::uint64_t before_compile = tonvel_testing::bytes_allocated_in_process();
  const std::string answer = take(tonvel_compiler_compile(session.get(), "main.tonvel", source.c_str(), nullptr));
  // Counts only what the compile allocates in the process, before any export is requested.
  const std::uint64_t compile_bytes = tonvel_testing::bytes_allocated_in_process() - before_compile;
  ASSERT_NE(answer.find(R"("ok":true)"), std::string::npos) << answer.substr(0, 300);

  const std::string ast = take(tonvel_compiler_export_json(session.get(), "ast"));
  // Finding the last pattern's name confirms the tree covers the whole source.
  ASSERT_NE(ast.find("arp299"), std::string::npos);
  EXPECT_LT(compile_bytes, ast.size()) << "source " << source.size() << " bytes, syntax tree " << ast.size();
}

TEST_F(SessionExportsTest, FileExports) {
  SessionPtr empty(tonvel_compiler_new());
  EXPECT_EQ(take(tonvel_compiler_export_file(empty.get(), "midi", out("a.mid").c_str(), false)),
            R"({"error":"there is no compiled program","ok":false,"warnings":[]})");
  SessionPtr session = compiled_session();
  EXPECT_EQ(take(tonvel_compiler_export_file(session.get(), "MIDI", out("a.mid").c_str(), false)),
            R"({"error":"unknown format 'MIDI'","ok":false,"warnings":[]})");
  EXPECT_EQ(take(tonvel_compiler_export_file(session.get(), "midi", out("a.mid").c_str(), false)),
            R"({"error":null,"ok":true,"warnings":[]})");
  std::ifstream midi(out("a.mid"), std::ios::binary);
  char magic[4] = {};
  midi.read(magic, 4);
  // A standard MIDI file begins with the four-byte "MThd" header chunk.
  EXPECT_EQ(std::string(magic, 4), "MThd");
  json again = take_json(tonvel_compiler_export_file(session.get(), "midi", out("a.mid").c_str(), false));
  // Without the overwrite flag an existing file is refused; passing true on the next call replaces
  // it.
  EXPECT_EQ(again["error"], out("a.mid") + " already exists");
  EXPECT_EQ(take_json(tonvel_compiler_export_file(session.get(), "midi", out("a.mid").c_str(), true))["ok"], true);
  json xml = take_json(tonvel_compiler_export_file(session.get(), "musicxml", out("a.musicxml").c_str(), false));
  EXPECT_EQ(xml["ok"], true);
  std::ifstream text(out("a.musicxml"));
  std::string first;
  std::getline(text, first);
  EXPECT_TRUE(first.starts_with("<?xml")) << first;
  // A null format gets the shorter null-pointer answer, without warnings.
  EXPECT_EQ(take(tonvel_compiler_export_file(session.get(), nullptr, "x", false)),
            R"({"error":"null pointer","ok":false})");
}

TEST_F(SessionExportsTest, MidiImportReadsWhatTheExportWrote) {
  SessionPtr session = compiled_session();
  take(tonvel_compiler_export_file(session.get(), "midi", out("a.mid").c_str(), false));
  // The second argument names the instrument written into the imported source.
  json doc = take_json(tonvel_import_midi(out("a.mid").c_str(), "Strings_2"));
  ASSERT_EQ(doc["ok"], true) << doc.dump();
  EXPECT_EQ(doc["error"], nullptr);
  EXPECT_NE(doc["source"].get<std::string>().find("Strings_2"), std::string::npos);
  // A name with a space and an empty name both fall back to GrandPiano.
  for (const char* odd : {"two words", ""}) {
    json fallback = take_json(tonvel_import_midi(out("a.mid").c_str(), odd));
    EXPECT_NE(fallback["source"].get<std::string>().find("GrandPiano"), std::string::npos) << odd;
  }
  // A missing file gives an error starting "cannot read the file: " and a null source.
  json missing = take_json(tonvel_import_midi(out("none.mid").c_str(), nullptr));
  EXPECT_TRUE(missing["error"].get<std::string>().starts_with("cannot read the file: ")) << missing.dump();
  EXPECT_EQ(missing["source"], nullptr);
  EXPECT_EQ(take(tonvel_import_midi(nullptr, nullptr)), R"({"error":"null pointer","ok":false})");
}

TEST_F(SessionExportsTest, MidiImportOfAFolderOrAPipe) {
  std::filesystem::create_directories(out("folder.mid"));
  EXPECT_EQ(take_json(tonvel_import_midi(out("folder.mid").c_str(), nullptr))["error"],
            "cannot read the file: Is a directory");
  // A named pipe with no writer is refused at once instead of waited on.
  ASSERT_EQ(::mkfifo(out("pipe.mid").c_str(), 0600), 0);
  // Without this, opening a pipe that has no writer would block the test.
  EXPECT_EQ(take_json(tonvel_import_midi(out("pipe.mid").c_str(), nullptr))["error"],
            "cannot read the file: Operation not supported");
}

TEST_F(SessionExportsTest, MidiImportSizeLimit) {
  // The size is checked before the file is read: a sparse file of one byte
  // more than the limit.
  {
    std::ofstream big(out("big.mid"), std::ios::binary);
    big.seekp(67108864);
    // Seeking to offset 67108864 and writing one byte gives a 67108865-byte file, one past the
    // limit, without writing its contents.
    big.put('\0');
  }
  EXPECT_EQ(take_json(tonvel_import_midi(out("big.mid").c_str(), nullptr))["error"],
            "the file is too large to be a MIDI file this version accepts");
}

TEST(SourceToolsTest, FormatAndHighlight) {
  json formatted = take_json(tonvel_format("const  x =   1\n"));
  EXPECT_EQ(formatted["ok"], true);
  EXPECT_EQ(formatted["diagnostics"], json::array());
  // Runs of spaces collapse to one.
  EXPECT_EQ(formatted["text"], "const x = 1\n");
  json refused = take_json(tonvel_format("const x = (\n"));
  EXPECT_EQ(refused["ok"], false);
  // Source that fails to parse is returned unchanged, with diagnostics naming the file "main".
  EXPECT_EQ(refused["text"], "const x = (\n");
  ASSERT_FALSE(refused["diagnostics"].empty());
  EXPECT_EQ(refused["diagnostics"][0]["file"], "main");
  EXPECT_EQ(take(tonvel_format(nullptr)), R"({"error":"null pointer or invalid UTF-8","ok":false})");

  // With no buffer and capacity 0 the call only counts tokens: four in "const x = 1".
  const std::size_t count = tonvel_highlight("const x = 1", nullptr, 0);
  EXPECT_EQ(count, 4u);
  std::vector<std::uint32_t> triples(6, 99);
  // Capacity counts triples: 2 fills six values and leaves the other four at 99, yet the full
  // count is still returned.
  EXPECT_EQ(tonvel_highlight("const x = 1", triples.data(), 2), count);
  // Each triple is start, length and kind: "const" at 0, length 5, kind 0, then "x" at 6, length
  // 1, kind 1.
  EXPECT_EQ(triples, (std::vector<std::uint32_t>{0, 5, 0, 6, 1, 1}));
  // Invalid UTF-8 yields no tokens.
  EXPECT_EQ(tonvel_highlight("\xff", nullptr, 0), 0u);
}

}  // namespace
}  // namespace tonvel_ffi
