// Effect lines: the registry effect, its preset, named arguments and mix.

#include <gtest/gtest.h>

#include "instr_fixture.hpp"
#include "instr/effect.hpp"

namespace tonvel_semantics::testing {
namespace {

namespace ast = tonvel_parser::ast;

// Outcome of one effect line: the diagnostics left after effect_spec, and a single text for
// comparison.
struct EffectOutcome {
  std::string text;  // the effect as JSON, or the diagnostics
  std::vector<tonvel_ir::diag::Diagnostic> diagnostics;
};

// Runs effect_spec on the single line of `composition "t" { effects { <line> } }`.
EffectOutcome run_effect(const std::string& line) {
  // The line is wrapped in the effects block of a composition, so the parser produces a real
  // EffectItem carrying its span.
  InstrSession s("composition \"t\" {\n    effects {\n        " + line + "\n    }\n}\n",
                 shared_test_registry());
  const ast::EffectItem* item = nullptr;
  // Walks the entry file's parsed items to the composition's effects statement and keeps its first
  // item; a source without one leaves item null.
  for (const auto& it : s.set->files[0].parsed->file.items) {
    const auto* comp = ast::get_if<ast::CompositionItem>(&it);
    if (comp == nullptr) continue;
    for (const auto& st : comp->body.stmts) {
      if (const auto* fx = ast::get_if<ast::EffectsStmt>(&st.kind)) item = &fx->items.at(0);
    }
  }
  EffectOutcome o;
  if (item == nullptr) {
    // A missing effect line is a fault of the harness rather than an analysis result, so it fails
    // the test and returns an empty outcome.
    ADD_FAILURE() << "no effect line in: " << line;
    return o;
  }
  auto spec = instr::effect_spec(s.instruments(), *item);
  o.diagnostics = s.a().diagnostics();
  // Unlike resolve_synth, diagnostics are not appended to the JSON when a spec is produced.
  o.text = spec ? effect_json(*spec) : diag_text(o.diagnostics);
  if (spec) {
    // A produced spec must carry the span of the line it came from.
    EXPECT_EQ(spec->span, item->span);
  }
  return o;
}

struct EffectCase {
  std::string line;
  std::string expect;
};

// With no mix argument the registry's default_mix of 0.3 applies. mix is taken out of the
// arguments into its own field (20% becomes 0.2). Preset values stay unless an argument of the
// same name replaces them: slap keeps time 0.08 while feedback becomes 0.5.
TEST(InstrEffect, EffectRecords) {
  const std::vector<EffectCase> cases = {
      {"delay", R"({"kind":"delay","params":{},"mix":0.3,"bypass":false})"},
      {"delay(time: 100ms, mode: pingpong, mix: 0.5)",
       R"({"kind":"delay","params":{"mode":"pingpong","time":0.1},"mix":0.5,"bypass":false})"},
      // Arguments replace the preset's values.
      {"delay slap(feedback: 0.5)",
       R"({"kind":"delay","preset":"slap","params":{"feedback":0.5,"time":0.08},"mix":0.3,"bypass":false})"},
      {"bypass delay(time: eighth)",
       R"({"kind":"delay","params":{"time":0.25},"mix":0.3,"bypass":true})"},
      {"reverb hall(mix: 20%)",
       R"({"kind":"reverb","preset":"hall","params":{"size":0.9},"mix":0.2,"bypass":false})"},
      {"reverb(mix: 0)", R"({"kind":"reverb","params":{},"mix":0.0,"bypass":false})"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_effect(c.line).text, c.expect) << c.line;
}

// Once the kind and any preset are known, every argument is checked and each problem is reported
// in argument order, so one line can yield several diagnostics.
TEST(InstrEffect, Problems) {
  const std::vector<EffectCase> cases = {
      {"dealy(time: 1s)", "S2021 unknown effect 'dealy'"},
      {"delay(mix: 1.5)", "T3005 mix of effect 'delay' = 1.5 is outside [0, 1]"},
      {"delay(mix: 1s)",
       "T3006 mix of effect 'delay' expects a ratio in [0, 1] or a percentage, found Time (1s)"},
      {"delay(0.5)", "S2005 arguments of effect 'delay' must be named"},
      {"delay(feedbak: 0.5)", "S2023 unknown parameter of effect 'delay' 'feedbak'"},
      {"delay(time: 9s)", "T3005 parameter 'time' of effect 'delay' = 9s is outside [0.001s, 4s]"},
      {"delay(mode: pingpog)",
       "S2024 'pingpog' is not a choice of parameter 'mode' of effect 'delay'"},
      // An unknown preset ends the line before its arguments.
      {"delay slapp(feedbak: 0.5, mix: 3)", "S2022 unknown preset of effect 'delay' 'slapp'"},
      // Every argument is checked.
      {"delay(time: 5, feedbak: 1, 3, mix: 2)",
       "T3006 parameter 'time' of effect 'delay' expects a time (ms, s) or a musical duration, "
       "found Number (5)\n"
       "S2023 unknown parameter of effect 'delay' 'feedbak'\n"
       "S2005 arguments of effect 'delay' must be named\n"
       "T3005 mix of effect 'delay' = 2 is outside [0, 1]"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_effect(c.line).text, c.expect) << c.line;
}

// A positional argument lists the parameter names in registry order with mix last; misspelled
// parameters, presets and effect kinds get the nearest known name.
TEST(InstrEffect, HelpTexts) {
  EXPECT_EQ(run_effect("delay(0.5)").diagnostics.at(0).suggestion,
            "parameters: time, feedback, mode, mix");
  EXPECT_EQ(run_effect("delay(feedbak: 0.5)").diagnostics.at(0).suggestion,
            "did you mean 'feedback'?");
  EXPECT_EQ(run_effect("delay(mixx: 0.5)").diagnostics.at(0).suggestion, "did you mean 'mix'?");
  EXPECT_EQ(run_effect("delay slapp").diagnostics.at(0).suggestion, "did you mean 'slap'?");
  EXPECT_EQ(run_effect("dela").diagnostics.at(0).suggestion, "did you mean 'delay'?");
}

}  // namespace
}  // namespace tonvel_semantics::testing
