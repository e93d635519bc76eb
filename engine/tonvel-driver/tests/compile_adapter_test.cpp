/*
 * Checks the driver's compile adapter. compile turns a main text and a ModuleSource into a
 * Compiled whose source list names every loaded module by its path and whose diagnostics point
 * into that list. A repeat compile on the same Session is answered from its cache. build_graph and
 * ensure_graph build the DSP graph for a sample rate and prefix any graph error with its code.
 * edit_program changes the program on a copy and drops the graph, so ensure_graph must run again
 * before the graph is used, while the session's cached program and graph stay untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tonvel_compiler/memory_estimate.hpp"
#include "tonvel_driver/compile.hpp"
#include "tonvel_testing/project_folder.hpp"

namespace tonvel_driver {
namespace {

// A main module that imports lib.util and plays one note on one synth track; tests with no lib
// folder drop the import by taking the text from the first newline on.
const std::string kMain =
    "import lib.util\ncomposition \"t\" {\ninstrument lead: synth {\nplay C4\n}\n}\n";

class CompileAdapterTest : public tonvel_testing::ProjectFolder {};

TEST_F(CompileAdapterTest, ImportsAreNamedByTheirPathAndRepeatsHitTheCache) {
  // The second constant has no value, so compiling the imported module leaves a diagnostic that
  // the test traces back to this file.
  write("src/lib/util.tonvel", "const level = 1\nconst broken = \n");
  std::map<std::string, std::string> overlays;
  std::optional<std::filesystem::path> root = root_;
  // base_folder of the main path is src, so the import lib.util maps to src/lib/util.tonvel under
  // root_.
  ModuleSource modules(ModuleSource::base_folder("src/main.tonvel"), overlays, root);
  Session session;
  // A fresh session has nothing cached, so this compile can't be a cache hit; the last argument is
  // nullopt in every test here.
  Compiled first = compile(session, "src/main.tonvel", kMain, modules, std::nullopt);
  std::vector<std::string> names;
  for (const Source& source : first.sources) names.push_back(source.name);
  // The main module comes first; the imports and std.music follow in an order the test doesn't
  // fix, hence the searches.
  EXPECT_EQ(names.front(), "src/main.tonvel");
  EXPECT_NE(std::find(names.begin(), names.end(), "src/lib/util.tonvel"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "std.music"), names.end());
  // The imported module's error points at its own entry of the list.
  ASSERT_FALSE(first.diagnostics().empty());
  // span.file is an index into first.sources, so at() turns the error's location into the module's
  // name.
  EXPECT_EQ(first.sources.at(first.diagnostics().front().span.file).name, "src/lib/util.tonvel");
  EXPECT_FALSE(first.output.cache_hit);
  // Same session, text and modules: the repeat comes from the cache and must report equal
  // diagnostics.
  Compiled second = compile(session, "src/main.tonvel", kMain, modules, std::nullopt);
  EXPECT_TRUE(second.output.cache_hit);
  EXPECT_EQ(second.diagnostics(), first.diagnostics());
}

TEST_F(CompileAdapterTest, FixedLimitsApply) {
  std::map<std::string, std::string> overlays;
  std::optional<std::filesystem::path> root;
  ModuleSource modules("", overlays, root);
  Session session;
  // f calls itself with no base case, so evaluating y must end in the fixed nesting-limit
  // diagnostic, matched by its full text.
  Compiled c = compile(session, "main", "fn f(n) {\n    return f(n + 1)\n}\nconst y = f(1)\n", modules, std::nullopt);
  bool found = std::any_of(c.diagnostics().begin(), c.diagnostics().end(), [](const auto& d) {
    return d.message == "calls are nested deeper than 64 levels (unbounded recursion?)";
  });
  // On failure the first diagnostic, if there is one, is printed to show what the compile said
  // instead.
  EXPECT_TRUE(found) << (c.diagnostics().empty() ? "no diagnostics" : c.diagnostics().front().message);
}

TEST_F(CompileAdapterTest, GraphErrorsAreJoinedWithTheirCodes) {
  std::map<std::string, std::string> overlays;
  std::optional<std::filesystem::path> root;
  ModuleSource modules("", overlays, root);
  Session session;
  // Without the import line the text needs no module files, so an empty base folder and no root
  // are enough.
  Compiled c = compile(session, "main", kMain.substr(kMain.find('\n') + 1), modules, std::nullopt);
  ASSERT_TRUE(c.program() != nullptr);
  ASSERT_FALSE(c.program()->tracks.empty());
  // A copy is changed, so *c.program() stays untouched and still builds a graph at the end of the
  // test.
  tonvel_ir::music::Program program = *c.program();
  program.tracks.front().output = tonvel_ir::music::Output::to_bus(999);  // no such bus
  std::expected<tonvel_ir::graph::DspGraph, std::string> graph = build_graph(program, 48000);
  ASSERT_FALSE(graph.has_value());
  // Graph errors begin with their code followed by a colon and a space.
  EXPECT_TRUE(graph.error().starts_with("G5010: ")) << graph.error();
  EXPECT_TRUE(build_graph(*c.program(), 48000).has_value());
}

// The product shares the session's program and graph; an edit works on a
// copy, and the graph follows the program it belongs to.
TEST_F(CompileAdapterTest, EditsCopyTheProgramAndTheGraphFollowsIt) {
  std::map<std::string, std::string> overlays;
  std::optional<std::filesystem::path> root;
  ModuleSource modules("", overlays, root);
  Session session;
  const std::string text = kMain.substr(kMain.find('\n') + 1);
  Compiled compiled = compile(session, "main", text, modules, std::nullopt);
  ASSERT_TRUE(compiled.program() != nullptr);
  // Kept for pointer comparisons: equality below means the same shared graph, not merely an equal
  // one.
  const auto compiled_graph = compiled.output.graph;
  ASSERT_TRUE(compiled_graph != nullptr);
  const std::uint32_t rate = compiled.program()->master.sample_rate;

  // At the program's own rate the existing graph is kept, so the pointer stays the same.
  ASSERT_TRUE(ensure_graph(compiled, rate).has_value());
  EXPECT_EQ(compiled.output.graph, compiled_graph);
  // A different rate makes ensure_graph rebuild, and the new graph carries 44100.
  ASSERT_TRUE(ensure_graph(compiled, 44100).has_value());
  EXPECT_EQ(compiled.output.graph->sample_rate, 44100u);

  // The edit drops the graph, which no longer belongs to the changed program.
  edit_program(compiled, [](tonvel_ir::music::Program& program) { program.tracks.front().name = "renamed"; });
  EXPECT_EQ(compiled.output.graph, nullptr);
  ASSERT_TRUE(ensure_graph(compiled, rate).has_value());
  EXPECT_NE(compiled.output.graph, compiled_graph);
  // The output's node count follows the rebuilt graph.
  EXPECT_EQ(compiled.output.nodes, compiled.output.graph->nodes.size());

  // The session still holds the unedited program and its first graph, so the cache hit has the
  // original track name and the graph pointer taken before any edit.
  Compiled again = compile(session, "main", text, modules, std::nullopt);
  EXPECT_TRUE(again.output.cache_hit);
  EXPECT_EQ(again.program()->tracks.front().name, "lead");
  EXPECT_EQ(again.output.graph, compiled_graph);

  edit_program(again, [](tonvel_ir::music::Program& program) {
    program.tracks.front().output = tonvel_ir::music::Output::to_bus(999);  // no such bus
  });
  // A failed rebuild returns the coded error and leaves no graph behind.
  std::expected<void, std::string> broken = ensure_graph(again, rate);
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().starts_with("G5010: ")) << broken.error();
  EXPECT_EQ(again.output.graph, nullptr);
}

// The output's figures follow an edited program and its new graph: an edit
// that doubles the only track changes the note and track counts, the
// polyphony and the memory estimate, which counts the rebuilt graph's nodes.
TEST_F(CompileAdapterTest, FiguresFollowAnEditedProgram) {
  std::map<std::string, std::string> overlays;
  std::optional<std::filesystem::path> root;
  ModuleSource modules("", overlays, root);
  Session session;
  const std::string text =
      "composition \"t\" {\ninstrument lead: synth {\nplay C4\nplay D4\n}\n}\n";
  Compiled compiled = compile(session, "main", text, modules, std::nullopt);
  ASSERT_TRUE(compiled.program() != nullptr);
  // out refers into compiled.output, so after the edit it shows the updated figures without being
  // fetched again.
  const tonvel_compiler::CompileOutput& out = compiled.output;
  // Two notes one after the other on one track: 2 events, 1 track, never more than one note
  // sounding at a time.
  EXPECT_EQ(out.events, 2u);
  EXPECT_EQ(out.tracks, 1u);
  EXPECT_EQ(out.max_polyphony, 1u);
  const std::uint64_t before = out.estimated_memory_bytes;

  // The copy gets a new id and name and plays the same notes at the same times, so events double
  // to 4 and polyphony becomes 2; refresh_stats recounts the program's figures.
  edit_program(compiled, [](tonvel_ir::music::Program& program) {
    program.tracks.push_back(program.tracks.front());
    program.tracks.back().id = 1;
    program.tracks.back().name = "copy";
    program.refresh_stats();
  });
  EXPECT_EQ(out.events, 4u);
  EXPECT_EQ(out.tracks, 2u);
  EXPECT_EQ(out.max_polyphony, 2u);
  ASSERT_TRUE(ensure_graph(compiled, compiled.program()->master.sample_rate).has_value());
  // The memory figure must equal the library function applied to the edited program and the
  // rebuilt graph's node count.
  EXPECT_EQ(out.estimated_memory_bytes,
            tonvel_compiler::estimated_memory_bytes(compiled.program(), out.nodes));
  EXPECT_NE(out.estimated_memory_bytes, before);
}

}  // namespace
}  // namespace tonvel_driver
