#pragma once
// Runs a Tonvel source's composition for tests: the module set with the
// standard modules, a small registry (one engine with a playable range, two
// effects), the top-level definitions, and the program or the diagnostics.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eval_fixture.hpp"
#include "tonvel_ir/music/program.hpp"
#include "exec/run.hpp"
#include "tonvel_testing/diagnostics.hpp"

namespace tonvel_semantics::testing {

inline std::shared_ptr<const tonvel_ir::registry::Registry> exec_registry() {
  using tonvel_ir::registry::ParamDesc;
  using tonvel_ir::registry::ParamUnit;
  auto r = std::make_shared<tonvel_ir::registry::Registry>();
  tonvel_ir::registry::EngineDesc synth;
  synth.model = "synth";
  synth.range = {48, 72};
  synth.params.push_back(ParamDesc::num("cutoff", ParamUnit::Hertz, true, "", 20, 20000, 1000));
  synth.params.push_back(ParamDesc::num("voices", ParamUnit::Count, false, "", 1, 16, 8));
  r->engines.push_back(synth);
  tonvel_ir::registry::EffectDesc eq;
  eq.kind = "eq";
  eq.params.push_back(ParamDesc::num("gain", ParamUnit::Decibel, true, "", -24, 24, 0));
  r->effects.push_back(eq);
  tonvel_ir::registry::EffectDesc reverb;
  reverb.kind = "reverb";
  reverb.params.push_back(ParamDesc::num("size", ParamUnit::Ratio, true, "", 0, 1, 0.5));
  reverb.params.push_back(
      ParamDesc::choice("mode", {"hall", "room"}, "hall", ""));
  reverb.default_mix = 0.3;
  r->effects.push_back(reverb);
  return r;
}

// A session over the small registry that has run the entry file's first
// composition.
struct Piece : Session {
  std::optional<tonvel_ir::music::Program> program;

  explicit Piece(std::string source, Limits limits = {})
      : Session(std::move(source), exec_registry(), limits) {
    for (const auto& item : set->files.front().parsed->file.items) {
      if (const auto* c = tonvel_parser::ast::get_if<tonvel_parser::ast::CompositionItem>(&item)) {
        program = exec::run_composition(builder(), *c);
        break;
      }
    }
  }

  // "code message" of every diagnostic, in order.
  std::vector<std::string> codes() const { return tonvel_testing::diagnostic_lines(evaluator->diagnostics()); }
  bool has(const std::string& code) const {
    return ::testing::Matches(::testing::Contains(tonvel_testing::IsDiagnostic(code)))(evaluator->diagnostics());
  }
  const tonvel_ir::music::Track& track(size_t i) const { return program->tracks.at(i); }
};

// A composition holding `body`, with an instrument track type `synth`.
inline std::string comp(const std::string& body) {
  return "composition \"t\" {\n" + body + "\n}\n";
}

// One instrument track named `lead` playing `body`.
inline std::string lead(const std::string& body, const std::string& before = "") {
  return comp(before + "\ninstrument lead: synth {\n" + body + "\n}");
}

inline tonvel_ir::time::Rational R(int64_t n, int64_t d) { return *tonvel_ir::time::Rational::make(n, d); }

}  // namespace tonvel_semantics::testing
