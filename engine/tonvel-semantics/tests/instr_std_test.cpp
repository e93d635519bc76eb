// Instruments against the real registry of the engines, effects and patch
// nodes: every standard instrument resolves, and a typical patch graph and
// effect lines are accepted by the real catalogues.

#include <gtest/gtest.h>

#include "instr_fixture.hpp"
#include "instr/effect.hpp"
#include "instr/resolver.hpp"
#include "real_registry.hpp"

namespace tonvel_semantics::testing {
namespace {

namespace ast = tonvel_parser::ast;

// Resolves each instrument declared in std.instruments against the real registry and requires the
// engine its model names to be registered there.
TEST(InstrStd, EveryStandardInstrumentResolves) {
  // The entry source is empty, yet the session still loads the standard modules, so
  // std.instruments is among s.set->files.
  InstrSession s("", real_registry());
  size_t count = 0;
  for (const auto& f : s.set->files) {
    // Only std.instruments is checked, so instruments declared in other standard modules are not
    // counted.
    if (f.name != "std.instruments") continue;
    for (const auto& item : f.parsed->file.items) {
      const auto* ins = ast::get_if<ast::InstrumentItem>(&item);
      if (ins == nullptr) continue;
      ++count;
      auto spec = s.instruments().resolve(ins->name);
      ASSERT_NE(spec, nullptr) << ins->name.name << ": " << diag_text(s.a().diagnostics());
      EXPECT_EQ(spec->name, ins->name.name);
      // A non-null engine for spec->model means every standard instrument's model is a real
      // catalogue engine, not only a name the resolver accepted.
      EXPECT_NE(s.instruments().registry().engine(spec->model), nullptr) << ins->name.name;
    }
  }
  // Pins the number of instrument items in std.instruments; adding or removing one there means
  // changing this count.
  EXPECT_EQ(count, 83u);
  EXPECT_EQ(diag_text(s.a().diagnostics()), "");
}

TEST(InstrStd, PatchGraphAgainstTheRealNodes) {
  // The graph mixes named nodes with an output expression that the resolver must turn into
  // anonymous nodes of catalogue kinds.
  InstrSession s(
      "instrument Pad {\n    model patch\n    graph {\n"
      "        node osc = saw(freq: note.freq)\n"
      "        node amp = adsr(attack: 5ms, decay: 200ms, sustain: 0.6, release: 300ms)\n"
      "        node tone = lowpass(in: osc, cutoff: 1200Hz, q: 1.2)\n"
      "        node echo = delay(in: tone, time: 10ms, feedback: 0.3)\n"
      "        out (tone - echo * 0.5) * amp\n    }\n}\n",
      real_registry());
  // An Ident with an empty span is enough for a lookup by name.
  auto spec = s.instruments().resolve(ast::Ident{"Pad", {}});
  ASSERT_NE(spec, nullptr) << diag_text(s.a().diagnostics());
  ASSERT_TRUE(spec->patch.has_value());
  std::vector<std::string> kinds;
  // Collects "name:kind" in node order: the four named nodes, then anonymous nodes named "_" plus
  // their index. Tracing the output: echo * 0.5 gives _4:mul, tone - _4 gives _5:sub, and _5 * amp
  // gives _6:mul.
  for (const auto& n : spec->patch->nodes) kinds.push_back(n.name + ":" + n.kind);
  // The real catalogue has a sub kind, so subtraction is one node.
  EXPECT_EQ(kinds, (std::vector<std::string>{"osc:saw", "amp:adsr", "tone:lowpass", "echo:delay",
                                             "_4:mul", "_5:sub", "_6:mul"}));
  // The output is node 6, the final multiplication by amp.
  EXPECT_EQ(spec->patch->output, 6u);
  // Index 1 is the node named amp, the adsr node.
  EXPECT_EQ(spec->patch->amp_envelope, 1u);
  EXPECT_TRUE(s.a().diagnostics().empty()) << diag_text(s.a().diagnostics());
}

TEST(InstrStd, EffectLinesAgainstTheRealEffects) {
  const auto registry = real_registry();
  ASSERT_FALSE(registry->effects.empty());
  // Every effect with its default values, and with each of its presets.
  std::string src = "composition \"t\" {\n    effects {\n";
  for (const auto& e : registry->effects) {
    src += "        " + e.kind + "\n";
    for (const auto& p : e.presets) src += "        " + e.kind + " " + p.name + "\n";
  }
  src += "    }\n}\n";
  InstrSession s(src, registry);
  size_t lines = 0;
  // files[0] is the entry file built from src.
  for (const auto& it : s.set->files[0].parsed->file.items) {
    const auto* comp = ast::get_if<ast::CompositionItem>(&it);
    if (comp == nullptr) continue;
    for (const auto& st : comp->body.stmts) {
      const auto* fx = ast::get_if<ast::EffectsStmt>(&st.kind);
      if (fx == nullptr) continue;
      for (const auto& item : fx->items) {
        ++lines;
        auto spec = instr::effect_spec(s.instruments(), item);
        ASSERT_TRUE(spec.has_value()) << item.kind.name << ": " << diag_text(s.a().diagnostics());
        const auto* desc = registry->effect(item.kind.name);
        // No mix is written on any line, so the resolved mix must equal the catalogue's
        // default_mix.
        EXPECT_EQ(spec->mix, desc->default_mix);
        EXPECT_EQ(spec->preset.has_value(), item.preset != nullptr);
      }
    }
  }
  // Strictly greater only if at least one effect has a preset, since lines equals the effect count
  // plus the total preset count.
  EXPECT_GT(lines, registry->effects.size());
  EXPECT_TRUE(s.a().diagnostics().empty());
}

}  // namespace
}  // namespace tonvel_semantics::testing
