// Signature help: lookup order, depth-0 commas and named arguments.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/services_fixture.hpp"

namespace tonvel_compiler::services {
namespace {

using testing::marked;
using testing::ServicesFixture;

// Three parameters, two of them with defaults. The expected label repeats this header without its
// body.
const char* const kFn = "fn f(a: Number, b = 2, c: List<Pitch> = [C4]) {\n    return a\n}\n";

std::optional<SignatureHelp> help_at(ServicesFixture& f, const std::string& source) {
  const auto m = marked(source);
  return f.services.signature_help("main.tonvel", m.text, m.offset, f.loader);
}

TEST(SignatureHelp, UserFunctionWithActiveParameter) {
  ServicesFixture f;
  struct Case {
    const char* call;
    std::uint32_t active;
  };
  // Positional arguments count commas at depth 0, and a name picks its parameter. "f(1, 2, 3, |"
  // gives 3, past the last parameter, while "f(zz: |" falls back to its comma count of 0.
  const std::vector<Case> cases = {
      {"f(|", 0},
      {"f(1, |", 1},
      {"f(1, 2, 3, |", 3},                // more arguments than parameters
      {"f(c: |", 2},                      // a named argument, wherever it stands
      {"f(1, b: [1, 2], |", 2},           // a comma clears the name
      {"f(zz: |", 0},                     // an unknown name: the comma count
      {"f(g(1, 2), [3, 4], {5, 6}, |", 3},  // commas inside nesting do not count
      {"f(1, (2, 3|", 1},
      {"f(1, 2|", 1},                     // inside a word being typed
  };
  for (const Case& c : cases) {
    // Each call is left unclosed, with the cursor at the end of the text.
    const auto help = help_at(f, std::string(kFn) + "let x = " + c.call);
    ASSERT_TRUE(help) << c.call;
    EXPECT_EQ(help->label, "fn f(a: Number, b = 2, c: List<Pitch> = [C4])") << c.call;
    // A user function has no doc text.
    EXPECT_EQ(help->doc, "");
    EXPECT_EQ(help->parameters,
              (std::vector<ParameterInfo>{{"a: Number", ""}, {"b = 2", ""}, {"c: List<Pitch> = [C4]", ""}}));
    EXPECT_EQ(help->active_parameter, c.active) << c.call;
  }
}

TEST(SignatureHelp, InnermostNamedCallAnswers) {
  ServicesFixture f;
  const auto help = help_at(f, std::string(kFn) + "let x = f(1, len(|");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->label, "len(xs: List) -> Number");
  // Back in the outer call after the inner one closes.
  const auto outer = help_at(f, std::string(kFn) + "let x = f(1, len([1]), |");
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->label, "fn f(a: Number, b = 2, c: List<Pitch> = [C4])");
  EXPECT_EQ(outer->active_parameter, 2u);
}

TEST(SignatureHelp, PatternFromAStandardModule) {
  ServicesFixture f;
  // One positional argument, then the name vel selects the third parameter.
  const auto help = help_at(f, "composition \"t\" {\n    instrument a: synth {\n        arpeggio([C4], vel: |");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->label,
            "pattern arpeggio(notes: List<Pitch>, step: Duration = 1/8, vel: Velocity = 0.8)");
  EXPECT_EQ(help->active_parameter, 2u);
}

TEST(SignatureHelp, EffectInAnEffectsBlock) {
  ServicesFixture f;
  const std::string head = "composition \"t\" {\n    bus b {\n        effects {\n            ";
  // A preset name between the effect and its parenthesis gives the same help.
  for (const char* call : {"reverb(size: 0.5, |", "reverb hall(size: 0.5, |"}) {
    const auto help = help_at(f, head + call);
    ASSERT_TRUE(help) << call;
    EXPECT_EQ(help->label, "reverb(size, decay, mix)");
    EXPECT_EQ(help->doc, "Room reflections.");
    EXPECT_EQ(help->parameters,
              (std::vector<ParameterInfo>{{"size", "ratio in [0, 1], default 0.5 — room size"},
                                          {"decay", "s in [0.1, 20], default 2 — decay time"},
                                          {"mix", "dry/wet in [0, 1], default 0.25"}}));
    EXPECT_EQ(help->active_parameter, 1u);
  }
  const auto named = help_at(f, head + "reverb(mix: |");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->active_parameter, 2u);
  const auto own_mix = help_at(f, head + "blend(|");
  ASSERT_TRUE(own_mix);
  EXPECT_EQ(own_mix->label, "blend(mix)");
}

TEST(SignatureHelp, PatchNodeInAGraph) {
  ServicesFixture f;
  const auto help =
      help_at(f, "instrument Lead {\n    model patch\n    graph {\n        node a = sine(phase: |");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->label, "sine(freq, phase)");
  EXPECT_EQ(help->doc, "A pure tone.");
  EXPECT_EQ(help->parameters,
            (std::vector<ParameterInfo>{{"freq", "Hz (default 440) — frequency"},
                                        {"phase", "ratio (default 0) — start phase"}}));
  EXPECT_EQ(help->active_parameter, 1u);
}

TEST(SignatureHelp, BuiltInPiecesAndCappedIndex) {
  ServicesFixture f;
  // Four commas would give 4, but min's index stops at its last entry "…", which is 2.
  const auto help = help_at(f, "let x = min(1, 2, 3, 4, |");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->label, "min(a, b, …) -> same type");
  EXPECT_EQ(help->doc, "Smallest of its arguments (or of one list).");
  EXPECT_EQ(help->parameters, (std::vector<ParameterInfo>{{"a", ""}, {"b", ""}, {"…", ""}}));
  EXPECT_EQ(help->active_parameter, 2u);
  // Names are not matched for built-ins.
  const auto named = help_at(f, "let x = pow(exponent: |");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->active_parameter, 0u);
  // random has no parameters, yet help still appears with index 0.
  const auto none = help_at(f, "let x = random(|");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->parameters.empty());
  EXPECT_EQ(none->active_parameter, 0u);
}

TEST(SignatureHelp, AbsentOutsideANamedCall) {
  ServicesFixture f;
  // Each case expects nothing. A bare parenthesis, an unknown name, a call already closed and echo
  // (not in the registry) all lie outside a known call.
  for (const char* source : {"let x = 1|", "let x = (1, |", "let x = nothing_here(|", "let x = f(1)|",
                             "composition \"t\" {\n    bus b {\n        effects {\n            echo(|"}) {
    EXPECT_FALSE(help_at(f, source)) << source;
  }
  // Past the end counts as the end.
  const std::string text = std::string(kFn) + "let x = f(1, ";
  // One comma after f( gives 1, with the far offset read as the end of the text.
  const auto help = f.services.signature_help("main.tonvel", text, 1000000, f.loader);
  ASSERT_TRUE(help);
  EXPECT_EQ(help->active_parameter, 1u);
}

}  // namespace
}  // namespace tonvel_compiler::services
