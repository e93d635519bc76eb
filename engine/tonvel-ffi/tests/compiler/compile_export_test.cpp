// The compile export and its result document: goldens for small projects
// (project folder, overlay and installed package imports), the options, the
// export's own diagnostics, what the session keeps, argument checks and an
// internal fault raised inside the export.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "answer.hpp"
#include "compiler/compile_result.hpp"
#include "compiler/session.hpp"
#include "golden.hpp"
#include "tonvel_ffi/tonvel.h"
#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_testing/project_folder.hpp"

namespace tonvel_ffi {
namespace {

// Phase times differ from run to run; everything else is compared byte for
// byte.
std::string without_times(std::string document) {
  // The value of each phase-time key, up to the next comma or closing brace, becomes "0.0", so
  // "\"lex_us\":12.5," turns into "\"lex_us\":0.0,". Only the first occurrence of each key is
  // rewritten, and a missing key is skipped.
  for (std::string_view key : {"\"graph_us\":", "\"lex_us\":", "\"parse_us\":", "\"sema_us\":", "\"total_us\":"}) {
    const std::size_t at = document.find(key);
    if (at == std::string::npos) continue;
    const std::size_t from = at + key.size();
    document.replace(from, document.find_first_of(",}", from) - from, "0.0");
  }
  return document;
}

// ProjectFolder supplies root_ and write for files on disk; each test gets a fresh session.
class CompileExport : public tonvel_testing::ProjectFolder {
 protected:
  void SetUp() override {
    // The base setup runs first, and teardown frees the session before the base teardown.
    ProjectFolder::SetUp();
    session_ = tonvel_compiler_new();
  }
  void TearDown() override {
    tonvel_compiler_free(session_);
    ProjectFolder::TearDown();
  }
  std::string compile(const char* name, const char* source, const char* options = nullptr) {
    // take turns the library's answer into a string, so every compile answer is released.
    return take(tonvel_compiler_compile(session_, name, source, options));
  }
  nlohmann::json compile_json(const char* source, const char* options = nullptr) {
    return nlohmann::json::parse(compile("main", source, options));
  }

  TonvelCompiler* session_ = nullptr;
};

// kSmall has one track and two notes at 100 bpm; its tie on the last note is what the warning
// golden and the M4005 checks below rely on.
const char* const kSmall =
    "composition \"Small\" {\n"
    "    tempo 100bpm\n"
    "    instrument lead: synth {\n"
    "        play C4\n"
    "        play E4 tie\n"
    "    }\n"
    "}\n";

TEST_F(CompileExport, GoldenWithAWarning) {
  expect_golden("compile/warning.json", without_times(compile("main", kSmall)));
  EXPECT_TRUE(tonvel_compiler_has_program(session_));
}

TEST_F(CompileExport, GoldenWithAnError) {
  // A tempo of 1200bpm is an error, so this compile leaves the new session without a program.
  expect_golden("compile/error.json",
                without_times(compile("src/main.tonvel", "composition \"x\" {\n    tempo 1200bpm\n}\n")));
  EXPECT_FALSE(tonvel_compiler_has_program(session_));
}

TEST_F(CompileExport, GoldenProjectWithFolderOverlayAndPackageImports) {
  write("src/lib/motifs.tonvel", "const root = C4\npattern hook() {\n    play root tie\n}\n");
  // On disk the module is broken; the editor's unsaved text is what counts.
  write("src/sketch.tonvel", "const third = \n");
  // The overlay replaces the broken file on disk, so the compile sees "const third = E4".
  tonvel_compiler_set_overlay(session_, "src/sketch.tonvel", "const third = E4\n");
  write("packages/chords/src/triads.tonvel", "const fifth = G4\n");
  tonvel_compiler_set_root(session_, root_.c_str());
  const char* main =
      "import lib.motifs\n"
      "import sketch\n"
      "import chords.triads\n"
      "composition \"Project\" {\n"
      "    instrument lead: synth {\n"
      "        play third\n"
      "        play fifth\n"
      "        hook()\n"
      "    }\n"
      "}\n";
  expect_golden("compile/project.json", without_times(compile("src/main.tonvel", main)));
  ASSERT_TRUE(tonvel_compiler_has_program(session_));
  std::vector<std::string> names;
  for (const tonvel_driver::Source& source : session_->sources) names.push_back(source.name);
  // The sources list the main module, then the three standard modules, then the imports in import
  // order. The package module is named by its module path under src.
  EXPECT_EQ(names, (std::vector<std::string>{"src/main.tonvel", "std.music", "std.instruments", "std.effects",
                                             "src/lib/motifs.tonvel", "src/sketch.tonvel",
                                             "src/chords/triads.tonvel"}));
}

TEST_F(CompileExport, StatsAndTimelineOfASuccess) {
  nlohmann::json result = compile_json(kSmall);
  ASSERT_TRUE(result["ok"]);
  const nlohmann::json& stats = result["stats"];
  EXPECT_EQ(stats["events"], 2);
  EXPECT_EQ(stats["tracks"], 1);
  EXPECT_EQ(stats["max_polyphony"], 1);
  EXPECT_GT(stats["nodes"].get<std::uint64_t>(), 0u);
  // The test expects 96 bytes per event, 32768 per node and a fixed 4194304, so with 2 events and,
  // say, 10 nodes the estimate is 192 + 327680 + 4194304 = 4522176.
  EXPECT_EQ(stats["estimated_memory_bytes"],
            2 * 96 + stats["nodes"].get<std::uint64_t>() * 32768 + 1 * 4194304);
  // A quarter at 100 bpm lasts 0.6 s, so two quarters last 1.2 s.
  EXPECT_EQ(stats["duration_sec"], 1.2);  // two quarters at 100 bpm
  EXPECT_FALSE(stats["cache_hit"]);
  EXPECT_EQ(result["timeline"]["title"], "Small");
  EXPECT_EQ(result["timeline"]["tracks"][0]["notes"][1]["span_file"], "main");
  // Compiling the same source again is answered from the driver's cache.
  EXPECT_TRUE(compile_json(kSmall)["stats"]["cache_hit"]);
}

TEST_F(CompileExport, SampleRateOption) {
  // These cases show that integer rates from 8000 to 384000 are kept and anything else falls back
  // to 48000: out of range, a negative number, a string, a non-object, broken JSON or invalid
  // UTF-8. With a duplicate key, the last value wins.
  const std::vector<std::pair<const char*, std::uint32_t>> cases{
      {R"({"sample_rate":44100})", 44100},
      {R"({"sample_rate":8000})", 8000},
      {R"({"sample_rate":384000})", 384000},
      {R"({"sample_rate":7999})", 48000},
      {R"({"sample_rate":384001})", 48000},
      {R"({"sample_rate":48000.0})", 48000},
      {R"({"sample_rate":-44100})", 48000},
      {R"({"sample_rate":"44100"})", 48000},
      {R"({"sample_rate":44100,"sample_rate":22050})", 22050},
      {R"([44100])", 48000},
      {"{", 48000},
      {"\xFF", 48000},
  };
  for (const auto& [options, rate] : cases) {
    nlohmann::json result = compile_json(kSmall, options);
    EXPECT_EQ(result["timeline"]["master"]["sample_rate"], rate) << options;
    // The program kept by the session carries the same rate as the answer.
    EXPECT_EQ(session_->program->master.sample_rate, rate) << options;
  }
}

TEST_F(CompileExport, CompositionOption) {
  const char* two = "composition \"A\" {\n}\ncomposition \"B\" {\n    instrument x: synth {\n        play C4\n    }\n}\n";
  EXPECT_EQ(compile_json(two, R"({"composition":"B"})")["timeline"]["title"], "B");
  // A composition option that is not a string is ignored, and the first composition, "A", is used.
  EXPECT_EQ(compile_json(two, R"({"composition":7})")["timeline"]["title"], "A");
}

TEST_F(CompileExport, UnreadableOverridesWarnOnceAfterTheCompilesDiagnostics) {
  // Each of these override shapes is unreadable. The compile still succeeds, and exactly one X0002
  // warning follows kSmall's own M4005.
  for (const char* options : {R"({"overrides":null})", R"({"overrides":"x"})", R"({"overrides":{"notes":3}})"}) {
    nlohmann::json result = compile_json(kSmall, options);
    EXPECT_TRUE(result["ok"]) << options;
    const nlohmann::json& diagnostics = result["diagnostics"];
    ASSERT_EQ(diagnostics.size(), 2u) << options;
    EXPECT_EQ(diagnostics[0]["code"], "M4005");
    const nlohmann::json& x = diagnostics[1];
    EXPECT_EQ(x["code"], "X0002");
    EXPECT_EQ(x["severity"], "warning");
    EXPECT_TRUE(x["message"].get<std::string>().starts_with(
        "the studio overrides could not be read and were ignored: "));
    EXPECT_EQ(x.dump(), nlohmann::json::parse(R"({"code":"X0002","column":1,"end":0,"end_column":1,"end_line":1,)"
                                              R"("file":"main","fix":null,"line":1,"message":)" +
                                              x["message"].dump() +
                                              R"(,"severity":"warning","start":0,"suggestion":null})")
                            .dump());
  }
}

TEST_F(CompileExport, OverridesApplyAndReportConflicts) {
  // The first strip override applies a -6 dB gain. The second names no track, so it becomes the
  // only conflict, at index 1.
  const char* overrides = R"({"overrides":{"strips":[{"strip":"lead","gain_db":-6.0},{"strip":"gone","mute":true}]}})";
  nlohmann::json result = compile_json(kSmall, overrides);
  EXPECT_TRUE(result["ok"]);
  EXPECT_EQ(result["timeline"]["tracks"][0]["gain_db"], -6.0);
  ASSERT_EQ(result["conflicts"].size(), 1u);
  EXPECT_EQ(result["conflicts"][0]["index"], 1);
  EXPECT_EQ(result["conflicts"][0]["kind"], "strip");
}

// The driver shares its program with the session; what the caller's options
// change is a copy, so the next compile without them (answered from the
// driver's cache) has the program as written.
TEST_F(CompileExport, OptionsNeverChangeTheDriversCachedProgram) {
  const char* added = R"({"sample_rate":44100,"overrides":{"strips":[{"strip":"lead","gain_db":-6.0}],)"
                      R"("added":[{"track":"lead","start":{"num":1,"den":2},"duration":{"num":1,"den":4},)"
                      R"("pitch":67.0,"velocity":0.5}]}})";
  nlohmann::json plain = compile_json(kSmall);
  nlohmann::json edited = compile_json(kSmall, added);
  ASSERT_TRUE(edited["ok"]) << edited.dump();
  // Even with options the compile is a cache hit; the options edit a copy of the cached program.
  EXPECT_TRUE(edited["stats"]["cache_hit"]);
  EXPECT_EQ(edited["timeline"]["tracks"][0]["gain_db"], -6.0);
  EXPECT_EQ(edited["timeline"]["master"]["sample_rate"], 44100);
  // The estimate is the edited program's: three notes now.
  const nlohmann::json& stats = edited["stats"];
  EXPECT_EQ(stats["events"], 3);
  // The added note makes three events, so the estimate grows by one 96-byte event.
  EXPECT_EQ(stats["estimated_memory_bytes"], 3 * 96 + stats["nodes"].get<std::uint64_t>() * 32768 + 4194304);

  nlohmann::json again = compile_json(kSmall);
  EXPECT_TRUE(again["stats"]["cache_hit"]);
  EXPECT_EQ(again["timeline"], plain["timeline"]);
  EXPECT_EQ(again["stats"]["estimated_memory_bytes"], plain["stats"]["estimated_memory_bytes"]);
  // The plain compile that follows shows the cached program unchanged, back at the default rate of
  // 48000.
  EXPECT_EQ(session_->program->master.sample_rate, 48000u);
}

// The syntax tree's document, about a hundred times the size of its source,
// is written for the "ast" export only: an unchanged compile allocates far
// less than that document, wherever its work runs.
TEST_F(CompileExport, NoSyntaxTreeIsWrittenUnlessAskedFor) {
  std::string source;
  // 400 small functions make the syntax tree, and so its document, large compared with a compile's
  // work.
  for (int i = 0; i < 400; ++i) {
    source += "fn f" + std::to_string(i) + "(x, y) {\n    return [x + " + std::to_string(i) + ", y * 2, x - y]\n}\n";
  }
  source += kSmall;
  ASSERT_TRUE(compile_json(source.c_str())["ok"]);
  // Only the second, cached compile is measured, after the first one has filled the cache.
  const std::uint64_t before = tonvel_testing::bytes_allocated_in_process();
  nlohmann::json warm = compile_json(source.c_str());
  const std::uint64_t compile_bytes = tonvel_testing::bytes_allocated_in_process() - before;
  ASSERT_TRUE(warm["stats"]["cache_hit"]);
  const std::string ast = take(tonvel_compiler_export_json(session_, "ast"));
  ASSERT_TRUE(ast.starts_with("{")) << ast.substr(0, 40);
  // The warm compile must allocate less than a quarter of the size of the ast document.
  EXPECT_LT(compile_bytes, ast.size() / 4) << "the syntax tree takes " << ast.size() << " bytes";
}

TEST_F(CompileExport, WithErrorsOverridesAreNotRead) {
  // The options are unreadable, but with an error in the source they are never read, so no X0002
  // appears.
  nlohmann::json result = compile_json("const x = \n", R"({"overrides":"x"})");
  EXPECT_FALSE(result["ok"]);
  for (const nlohmann::json& d : result["diagnostics"]) EXPECT_NE(d["code"], "X0002");
}

TEST_F(CompileExport, AGraphFailureIsG5000AndKeepsTheEarlierProgram) {
  ASSERT_TRUE(compile_json(kSmall)["ok"]);
  const tonvel_ir::music::Program before = *session_->program;
  // Routing that only fails when the graph is built: a compile cannot produce
  // it, so the compiled record is changed before the export's last steps.
  std::map<std::string, std::string> overlays;
  std::optional<std::filesystem::path> root;
  tonvel_driver::ModuleSource modules("", overlays, root);
  // A compile made directly through the driver, with no overlays and no root, yields a record that
  // can be edited before the export's last steps run.
  tonvel_driver::Compiled compiled = tonvel_driver::compile(session_->session, "main", kSmall, modules, std::nullopt);
  ASSERT_TRUE(compiled.program() != nullptr);
  tonvel_driver::edit_program(compiled, [](tonvel_ir::music::Program& program) {
    // The first track is sent to bus 999, which kSmall does not have.
    program.tracks.front().output = tonvel_ir::music::Output::to_bus(999);
  });
  compiler::ExportOptions options =
      compiler::read_export_options(R"({"overrides":{"strips":[{"strip":"gone","mute":true}]}})");
  nlohmann::json result = nlohmann::json::parse(
      compiler::compile_answer(*session_, "main", std::move(compiled), options, std::chrono::steady_clock::now()));
  EXPECT_FALSE(result["ok"]);
  EXPECT_TRUE(result["timeline"].is_null());
  EXPECT_EQ(result["conflicts"].size(), 1u);
  const nlohmann::json& g = result["diagnostics"].back();
  EXPECT_EQ(g["code"], "G5000");
  EXPECT_EQ(g["severity"], "error");
  EXPECT_TRUE(g["message"].get<std::string>().starts_with("G5010: ")) << g["message"];
  EXPECT_EQ(g["file"], "main");
  EXPECT_EQ(g["line"], 1);
  // A failed graph reports zero nodes and leaves the session's earlier program in place.
  EXPECT_EQ(result["stats"]["nodes"], 0);
  EXPECT_EQ(*session_->program, before);
}

TEST_F(CompileExport, AFailedCompileLeavesTheSessionsProgram) {
  ASSERT_TRUE(compile_json(kSmall)["ok"]);
  const tonvel_ir::music::Program before = *session_->program;
  // The syntax tree document is recorded so the test can show the failed compile does not replace
  // it.
  const std::string ast = session_->ast_json();
  nlohmann::json failed = compile_json("composition \"x\" {\n    tempo 1200bpm\n}\n");
  EXPECT_FALSE(failed["ok"]);
  EXPECT_TRUE(failed["timeline"].is_null());
  EXPECT_TRUE(failed["conflicts"].empty());
  // Every count of a failed compile is zero.
  for (const char* zero : {"events", "tracks", "max_polyphony", "nodes", "estimated_memory_bytes"}) {
    EXPECT_EQ(failed["stats"][zero], 0) << zero;
  }
  EXPECT_EQ(failed["stats"]["duration_sec"], 0.0);
  EXPECT_EQ(failed["stats"]["graph_us"], 0.0);
  ASSERT_TRUE(tonvel_compiler_has_program(session_));
  EXPECT_EQ(*session_->program, before);
  EXPECT_EQ(session_->ast_json(), ast);
  EXPECT_EQ(session_->sources.front().name, "main");
}

TEST_F(CompileExport, MissingArguments) {
  // A NULL session, a NULL source and invalid UTF-8 all get the same refusal document.
  const std::string refused = R"({"error":"null pointer or invalid UTF-8","ok":false})";
  EXPECT_EQ(take(tonvel_compiler_compile(nullptr, "main", kSmall, nullptr)), refused);
  EXPECT_EQ(compile("main", nullptr), refused);
  EXPECT_EQ(compile("main", "const x = \"\xC3\"\n"), refused);
  // A missing or unreadable name is "main".
  for (const char* name : {static_cast<const char*>(nullptr), "bad \xFF name"}) {
    nlohmann::json result = nlohmann::json::parse(compile(name, kSmall));
    // The first diagnostic is kSmall's own warning, whose file shows the name that was used.
    EXPECT_EQ(result["diagnostics"][0]["file"], "main");
  }
}

TEST_F(CompileExport, AnInternalFaultIsAnErrorDocumentAndTheSessionGoesOn) {
  // The probe runs inside the compile. The text of a thrown std::exception follows "internal
  // error: ".
  session_->fault_probe = [] { throw std::out_of_range("vector index 9 past 3"); };
  EXPECT_EQ(compile("main", kSmall), R"({"error":"internal error: vector index 9 past 3","ok":false})");
  // A thrown value that is not a std::exception is reported as "unknown".
  session_->fault_probe = [] { throw 1; };
  EXPECT_EQ(compile("main", kSmall), R"({"error":"internal error: unknown","ok":false})");
  // Neither faulted compile left a program in the new session.
  EXPECT_FALSE(tonvel_compiler_has_program(session_));
  session_->fault_probe = nullptr;
  // With the probe cleared, the same session compiles normally and keeps the program.
  EXPECT_TRUE(compile_json(kSmall)["ok"]);
  EXPECT_TRUE(tonvel_compiler_has_program(session_));
}

}  // namespace
}  // namespace tonvel_ffi
