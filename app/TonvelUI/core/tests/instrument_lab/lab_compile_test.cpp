// The lab's source texts checked with the real compiler and registry: every
// engine's probe compiles, the patch graph reads back from a compiled
// program, and an instrument file opens as the draft that was saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <expected>

#include "tonvel_bridge/compiler_session.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_file.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"
#include "tonvel_ui/core/instrument_lab/opened_draft.hpp"
#include "tonvel_ui/core/instrument_lab/patch_graph.hpp"

namespace tonvel_ui::core {
namespace {

// Joins every diagnostic as "code: message" on its own line, so a failed expectation prints the
// compiler's reasons. An answer with no diagnostics gives an empty string.
std::string compile_problems(const tonvel_bridge::CompileResult& result) {
  std::string text;
  for (const auto& d : result.diagnostics) text += d.code + ": " + d.message + "\n";
  return text;
}

// The one note that every probe composition below is built with, passed as a one-element span.
const InstrumentSource::TestNote kRefreshNote{60, 0, 1.0, 0.8};

// Builds and compiles one probe per registered engine in a single session. The first assertion
// keeps the loop from passing with nothing checked when the registry is empty.
TEST(LabCompile, EveryEnginesProbeCompiles) {
  const LabRegistry& registry = LabRegistry::shared();
  ASSERT_FALSE(registry.engines.empty());
  tonvel_bridge::CompilerSession session;
  for (const LabEngine& engine : registry.engines) {
    const InstrumentDraft draft = fresh_draft(0, engine.model);
    const std::string source = InstrumentSource::composition(draft, engine, {&kRefreshNote, 1});
    // `.get()` waits for the session's answer. The outer expected fails when the session could not
    // answer at all, while `answer->ok` is the compiler's verdict on the source, so the two are
    // checked apart.
    const auto answer = session.compile(std::string(kRefreshModuleName), source).get();
    // This must be an ASSERT: the next line dereferences `answer`, which is only valid when it
    // holds a result.
    ASSERT_TRUE(answer) << engine.model << ": " << answer.error().description();
    EXPECT_TRUE(answer->ok) << engine.model << "\n" << source << compile_problems(*answer);
  }
}

TEST(LabCompile, DefaultPatchGraphReadsBack) {
  const LabRegistry& registry = LabRegistry::shared();
  // The patch engine must be registered under `kPatchModel`, or the whole test stops here.
  const LabEngine* patch = registry.engine(kPatchModel);
  ASSERT_NE(patch, nullptr);
  tonvel_bridge::CompilerSession session;
  const std::string source = InstrumentSource::composition(fresh_draft(0, kPatchModel), *patch, {&kRefreshNote, 1});
  const auto answer = session.compile(std::string(kRefreshModuleName), source).get();
  ASSERT_TRUE(answer && answer->ok);
  // `export_json` reads the program of the session's latest compile, so it must come after the
  // successful compile above and before any other.
  const auto graph = PatchGraph::parse(session.export_json("program").get());
  ASSERT_TRUE(graph);
  std::vector<std::string> names;
  // `source_name` gives the name each node is written under, so unnamed nodes are checked by their
  // written names too.
  for (const auto& node : graph->nodes) names.push_back(graph->source_name(node.index));
  EXPECT_NE(std::find(names.begin(), names.end(), "osc"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "tone"), names.end());
  ASSERT_TRUE(graph->amp_envelope);
  EXPECT_EQ(graph->source_name(*graph->amp_envelope), "amp");
  // Written back, the graph compiles again and reads back the same.
  InstrumentDraft again = fresh_draft(0, kPatchModel);
  // Round trip: the parsed graph is written back as source text and replaces the fresh draft's
  // graph. It must compile again, and re-exporting it must write the identical text, so `source()`
  // has to be stable under parse.
  again.graph = graph->source(registry);
  const auto second =
      session.compile(std::string(kRefreshModuleName), InstrumentSource::composition(again, *patch, {&kRefreshNote, 1}))
          .get();
  // On failure this prints the written graph and, when the session answered, the compiler's
  // diagnostics.
  ASSERT_TRUE(second && second->ok) << *again.graph << (second ? compile_problems(*second) : "");
  const auto reread = PatchGraph::parse(session.export_json("program").get());
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->source(registry), *again.graph);
}

// An engine with a numeric parameter, a choice and a list, and a preset.
const LabEngine* engine_with_every_kind(const LabRegistry& registry) {
  // Returns the first engine, in registry order, that has a preset and three writable parameters:
  // a choice with at least two options, a hertz or scalar list, and a hertz or seconds number. It
  // returns nullptr when none qualifies, which makes the test below skip.
  for (const LabEngine& e : registry.engines) {
    const auto has = [&](auto test) { return std::any_of(e.params.begin(), e.params.end(), test); };
    const auto writable = [](const LabParam& p) { return InstrumentSource::is_writable(p.name); };
    if (!e.presets.empty() && has([&](const LabParam& p) {
          return writable(p) && p.unit == "choice" && p.choices && p.choices->size() > 1;
        }) &&
        has([&](const LabParam& p) { return writable(p) && (p.unit == "hertz_list" || p.unit == "scalar_list"); }) &&
        has([&](const LabParam& p) { return writable(p) && (p.unit == "hertz" || p.unit == "seconds"); }))
      return &e;
  }
  return nullptr;
}

// The instrument a file defines, read back through the open probe.
std::expected<InstrumentDraft, std::string> open_through_compiler(tonvel_bridge::CompilerSession& session,
                                                                  const std::string& file) {
  const auto name = defined_instrument_name(file);
  // A file that defines no instrument fails here, before anything is compiled.
  if (!name) return std::unexpected("no definition");
  tonvel_bridge::CompilerSession::Options options;
  // The probe compiles under the open-probe composition instead of the session's default.
  options.composition = std::string(kOpenProbeComposition);
  const auto answer = session.compile(std::string(kFileModuleName), open_probe_source(file, *name), options).get();
  if (!answer || !answer->ok)
    return std::unexpected(file + (answer ? compile_problems(*answer) : answer.error().description()));
  // The draft is read from the exported program by the defined name, against the shared registry.
  return draft_from_program(session.export_json("program").get(), *name, LabRegistry::shared());
}

// A saved file opens as a draft of the same instrument: the compiled program
// holds every parameter as the engine resolved it (the preset's values
// among them), and saving that draft and opening it again gives it back.
TEST(LabCompile, SavedFileOpensAsTheSameInstrument) {
  const LabRegistry& registry = LabRegistry::shared();
  const LabEngine* engine = engine_with_every_kind(registry);
  // A skip, not a failure, because the registry need not contain such an engine.
  if (!engine) GTEST_SKIP() << "no engine has a preset, a choice, a list and a number";
  InstrumentDraft draft = fresh_draft(0, engine->model);
  draft.name = "Lute";
  draft.preset = engine->presets.back().name;
  // Each branch also requires its map to be still empty, so only the first writable parameter of
  // each kind is changed. Example: a list ranged 20..2000 becomes {680, 2000}, and a seconds value
  // ranged 0..10 becomes 2.5.
  for (const LabParam& p : engine->params) {
    if (!InstrumentSource::is_writable(p.name)) continue;
    if (p.unit == "choice" && p.choices && p.choices->size() > 1 && draft.choices.empty()) {
      draft.choices[p.name] = p.choices->back();
    } else if ((p.unit == "hertz_list" || p.unit == "scalar_list") && draft.lists.empty() && p.min < p.max) {
      draft.lists[p.name] = {p.min + (p.max - p.min) / 3, p.max};
    } else if ((p.unit == "hertz" || p.unit == "seconds") && draft.values.empty() && p.min < p.max) {
      draft.values[p.name] = p.min + (p.max - p.min) / 4;
    }
  }
  tonvel_bridge::CompilerSession session;
  const auto opened =
      open_through_compiler(session, instrument_file_text(InstrumentSource::definition(draft, *engine)));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->name, "Lute");
  EXPECT_EQ(opened->model, engine->model);
  // `at` throws when the opened draft lacks a key, and gtest reports that as a failure.
  for (const auto& [key, choice] : draft.choices) EXPECT_EQ(opened->choices.at(key), choice) << key;
  for (const auto& [key, list] : draft.lists) {
    ASSERT_EQ(opened->lists.at(key).size(), list.size()) << key;
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_NEAR(opened->lists.at(key)[i], list[i], 1e-6) << key;
  }
  for (const auto& [key, value] : draft.values) EXPECT_NEAR(opened->values.at(key), value, 1e-6) << key;

  // Second pass: saving the opened draft, which now also holds the values resolved from the
  // preset, and opening it again must give equal choices and lists, and the same count of values
  // each within 1e-6.
  const auto again =
      open_through_compiler(session, instrument_file_text(InstrumentSource::definition(*opened, *engine)));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->choices, opened->choices);
  EXPECT_EQ(again->lists, opened->lists);
  ASSERT_EQ(again->values.size(), opened->values.size());
  for (const auto& [key, value] : opened->values) EXPECT_NEAR(again->values.at(key), value, 1e-6) << key;
}

}  // namespace
}  // namespace tonvel_ui::core
