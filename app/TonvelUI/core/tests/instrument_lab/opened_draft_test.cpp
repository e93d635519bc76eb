/*
 * Tests `draft_from_program`, which reads an exported program's JSON, finds its track's instrument
 * model in the registry, and sorts the params into the draft. A "preset" string becomes the
 * preset, numbers go to values, strings to choices and numeric arrays to lists. Keys the engine
 * lacks or values of the wrong kind are skipped, and a "params" that is not an object counts as
 * empty. Programs of the wrong shape all give one fixed unreadable text, while text that is not
 * JSON gives the reader's description. A patch instrument's graph comes back as source text.
 */
#include "tonvel_ui/core/instrument_lab/opened_draft.hpp"

#include <gtest/gtest.h>

#include "lab_fixtures.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"

namespace tonvel_ui::core {
namespace {

namespace labfx = lab_fixtures;

// A lute engine with one parameter of each kind and the preset "Warm", plus a patch engine with no
// parameters.
LabRegistry lute_registry() {
  LabRegistry r = labfx::patch_registry();
  r.engines.push_back(
      labfx::engine("lute",
                 {labfx::param("cutoff", "hertz", 20, 20000), labfx::choice_param("body", {"a", "b"}),
                  labfx::param("partials", "hertz_list", 20, 2000), labfx::param("ratios", "scalar_list", 0, 9)},
                 {"Warm"}));
  r.engines.push_back(labfx::engine("patch", {}));
  return r;
}

std::string program_with_params(const std::string& params) {
  // Wraps a params object into a one-track program for the lute.
  return R"({"tracks": [{"instrument": {"model": "lute", "params": )" + params + "}}]}";
}

TEST(OpenedDraft, ParamsSortedIntoTheDraft) {
  const auto draft = draft_from_program(
      program_with_params(R"({"preset": "Warm", "cutoff": 1200, "body": "b", "partials": [440, 880.5],
                              "ratios": 2, "unknown": 5, "cutoff_extra": "x"})"),
      "lute", lute_registry());
  ASSERT_TRUE(draft) << draft.error();
  // The name is the one passed in; the model comes from the program.
  EXPECT_EQ(draft->name, "lute");
  EXPECT_EQ(draft->model, "lute");
  EXPECT_EQ(draft->preset, "Warm");
  // A number for a list parameter goes to the values, as for any number.
  EXPECT_EQ(draft->values, (std::map<std::string, double>{{"cutoff", 1200}, {"ratios", 2}}));
  EXPECT_EQ(draft->choices, (std::map<std::string, std::string>{{"body", "b"}}));
  EXPECT_EQ(draft->lists, (std::map<std::string, std::vector<double>>{{"partials", {440, 880.5}}}));
  EXPECT_FALSE(draft->graph);
}

TEST(OpenedDraft, ValuesOfTheWrongKindAreSkipped) {
  const auto draft = draft_from_program(
      program_with_params(R"({"preset": 3, "cutoff": true, "body": 2, "partials": [440, true], "ratios": "x"})"), "L",
      lute_registry());
  ASSERT_TRUE(draft);
  EXPECT_EQ(*draft, (InstrumentDraft{"L", "lute", std::nullopt, {}, {}, {}, std::nullopt}));
  // "params" of another type counts as none.
  EXPECT_TRUE(draft_from_program(program_with_params("[1]"), "L", lute_registry()));
}

TEST(OpenedDraft, UnreadablePrograms) {
  const std::string unreadable(lab_text::kUnreadableProgram);
  // A second track that is not an object, a track with no instrument, an unregistered model, a
  // non-string model, and a top-level array all count as unreadable.
  const char* cases[] = {
      R"({})",
      R"({"tracks": []})",
      R"({"tracks": [{"instrument": {"model": "lute"}}, 3]})",
      R"({"tracks": [{"name": "x"}]})",
      R"({"tracks": [{"instrument": {"model": "banjo"}}]})",
      R"({"tracks": [{"instrument": {"model": 3}}]})",
      R"([1])",
  };
  for (const char* text : cases)
    EXPECT_EQ(draft_from_program(text, "L", lute_registry()), std::unexpected(unreadable)) << text;
  // Text that is not JSON at all reports the reader's own description.
  const auto broken = draft_from_program("{", "L", lute_registry());
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error(), unreadable);
  EXPECT_FALSE(broken.error().empty());
}

TEST(OpenedDraft, PatchInstrumentKeepsItsGraphAsSource) {
  const auto draft = draft_from_program(
      R"({"tracks": [{"instrument": {"model": "patch", "params": {},
          "patch": {"nodes": [{"name": "osc", "kind": "saw", "inputs": {"freq": {"from": "note", "value": "freq"}}},
                              {"kind": "lowpass", "inputs": {"in": {"from": "node", "value": 0}}}],
                    "output": 1}}}]})",
      "P", lute_registry());
  ASSERT_TRUE(draft) << draft.error();
  // Nodes are written in order, and the unnamed second node is named "n1" from its index. A note
  // input is written as "note.freq", a node input by its source name, and the output as "out n1".
  EXPECT_EQ(draft->graph, "node osc = saw(freq: note.freq)\nnode n1 = lowpass(in: osc)\nout n1");
}

}  // namespace
}  // namespace tonvel_ui::core
