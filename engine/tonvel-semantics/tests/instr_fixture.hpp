/*
 * Builds the registry that the instrument, effect and graph tests resolve against, a session type
 * over a source and that registry, and helpers that turn resolved records and diagnostics into
 * compact strings. test_registry defines a synth engine with one parameter of each unit, a piano
 * and a parameterless patch engine, delay and reverb effects with presets, and patch node kinds
 * with their ports and output rates. shared_test_registry builds that registry once and hands the
 * same const object to every caller. Tests resolve through an InstrSession and then compare the
 * string from instrument_json, effect_json or patch_json, or from diag_text on refusal, with table
 * rows.
 */
#pragma once
// Instrument, graph and effect tests: a small registry that pins the rules
// (units, ranges, choices, slots, presets, the patch engine, node kinds with
// every category and rate that matters), the real registry of the engines
// and effects, a session over a source, and compact JSON texts of the
// records so that tables can compare them.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "eval_fixture.hpp"
#include "tonvel_testing/diagnostics.hpp"
#include "tonvel_ir/music/instrument.hpp"
#include "tonvel_ir/music/strip.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_semantics::testing {

namespace reg = tonvel_ir::registry;
using reg::ParamDesc;
using U = reg::ParamUnit;

// Builds one port description; constant_only defaults to false, and ports that set it refuse
// signals and take only constants.
inline reg::PortDesc port(std::string name, U unit, double min, double max,
                          bool constant_only = false) {
  reg::PortDesc p;
  p.name = std::move(name);
  p.unit = unit;
  p.min = min;
  p.max = max;
  p.constant_only = constant_only;
  return p;
}

// Builds a node kind whose output rate defaults to audio, so only control-rate kinds such as adsr
// and lfo pass a rate.
inline reg::PatchNodeDesc node_kind(std::string kind, std::string category,
                                    std::vector<reg::PortDesc> ports,
                                    reg::Rate rate = reg::Rate::Audio) {
  reg::PatchNodeDesc d;
  d.kind = std::move(kind);
  d.category = std::move(category);
  d.ports = std::move(ports);
  d.output_rate = rate;
  return d;
}

// The registry the rule tables run against. Without a `sub` node kind, so
// that subtraction goes through mul and add.
inline reg::Registry test_registry() {
  reg::Registry r;
  reg::EngineDesc synth;
  synth.model = "synth";
  // The two numbers after the text in each numeric entry are the bounds the range messages print,
  // for example [20Hz, 20000Hz] for cutoff. free has 0 and 0, which the range check treats as no
  // bounds, so it accepts any finite value.
  synth.params = {
      ParamDesc::num("cutoff", U::Hertz, true, "", 20, 20000, 1000),
      ParamDesc::num("voices", U::Count, false, "", 1, 16, 8),
      ParamDesc::choice("wave", {"saw", "square", "sine", "triangle"}, "saw", ""),
      ParamDesc::list("partials", U::HertzList, "", 20, 20000),
      ParamDesc::list("weights", U::ScalarList, "", 0, 1),
      ParamDesc::num("level", U::Decibel, true, "", -60, 12, 0),
      ParamDesc::num("attack", U::Seconds, true, "", 0, 10, 0.01),
      ParamDesc::num("detune", U::Semitones, true, "", -24, 24, 0),
      ParamDesc::num("phase", U::Degrees, true, "", 0, 360, 0),
      ParamDesc::num("drive", U::Ratio, false, "", 0, 1, 0),
      ParamDesc::num("free", U::Scalar, true, "", 0, 0, 0),
      ParamDesc::choice("exciter", {"pluck", "bow", "strike"}, "pluck", ""),
      ParamDesc::num("exciter.position", U::Ratio, true, "", 0, 1, 0.5),
      ParamDesc::num("exciter.hardness", U::Scalar, true, "", 0, 10, 1),
      ParamDesc::num("body.size", U::Scalar, true, "", 0, 10, 1),
  };
  // A preset carries numeric values and choice values in separate maps: bright sets cutoff and
  // drive in the first and wave in the second.
  synth.presets = {
      reg::PresetDesc{"bright", "", {{"cutoff", 8000}, {"drive", 0.5}}, {{"wave", "square"}}},
      reg::PresetDesc{"warm", "", {{"cutoff", 800}}, {}},
  };
  reg::EngineDesc piano;
  piano.model = "piano";
  piano.params = {ParamDesc::num("hardness", U::Ratio, true, "", 0, 1, 0.5)};
  piano.presets = {reg::PresetDesc{"grand", "", {{"hardness", 0.6}}, {}}};
  reg::EngineDesc patch;
  patch.model = "patch";
  r.engines = {std::move(synth), std::move(piano), std::move(patch)};

  reg::EffectDesc delay;
  delay.kind = "delay";
  // The mix an effect line gets when it gives none, as in the plain delay record.
  delay.default_mix = 0.3;
  delay.params = {
      ParamDesc::num("time", U::Seconds, true, "", 0.001, 4, 0.25),
      ParamDesc::num("feedback", U::Ratio, true, "", 0, 1, 0.3),
      ParamDesc::choice("mode", {"mono", "pingpong"}, "mono", ""),
  };
  delay.presets = {reg::PresetDesc{"slap", "", {{"time", 0.08}, {"feedback", 0.1}}, {}}};
  reg::EffectDesc reverb;
  reverb.kind = "reverb";
  reverb.params = {ParamDesc::num("size", U::Ratio, true, "", 0, 1, 0.5)};
  reverb.presets = {reg::PresetDesc{"hall", "", {{"size", 0.9}}, {}}};
  r.effects = {std::move(delay), std::move(reverb)};

  // Ports named in, a and b have min and max both 0, so they accept any value; max of delay and
  // shape of wavetable are constant-only.
  const auto freq = port("freq", U::Hertz, 0, 20000);
  r.patch_nodes = {
      node_kind("sine", "source", {freq}),
      node_kind("saw", "source", {freq, port("amp", U::Scalar, 0, 10)}),
      node_kind("adsr", "envelope",
                {port("attack", U::Seconds, 0, 20), port("decay", U::Seconds, 0, 20),
                 port("sustain", U::Ratio, 0, 1), port("release", U::Seconds, 0.001, 30)},
                reg::Rate::Control),
      node_kind("lfo", "modulator", {port("rate", U::Hertz, 0, 200)}, reg::Rate::Control),
      node_kind("lowpass", "filter",
                {port("in", U::Scalar, 0, 0), port("cutoff", U::Hertz, 5, 24000),
                 port("q", U::Scalar, 0.3, 40)}),
      node_kind("delay", "delay",
                {port("in", U::Scalar, 0, 0), port("time", U::Seconds, 0, 4),
                 port("max", U::Seconds, 0.001, 4, true)}),
      node_kind("wavetable", "source", {freq, port("shape", U::Count, 0, 2, true)}),
      node_kind("add", "math", {port("a", U::Scalar, 0, 0), port("b", U::Scalar, 0, 0)}),
      node_kind("mul", "math", {port("a", U::Scalar, 0, 0), port("b", U::Scalar, 0, 0)}),
  };
  return r;
}

// The same with a `sub` node kind.
inline reg::Registry test_registry_with_sub() {
  // Copies the base registry and appends sub, so a - b becomes one sub node instead of a mul by -1
  // and an add.
  reg::Registry r = test_registry();
  r.patch_nodes.push_back(
      node_kind("sub", "math", {port("a", U::Scalar, 0, 0), port("b", U::Scalar, 0, 0)}));
  return r;
}

// A session over one entry source and a registry.
struct InstrSession : Session {
  InstrSession(std::string source, std::shared_ptr<const reg::Registry> registry,
               Limits limits = {})
      : Session(std::move(source), std::move(registry), limits) {}

  // The entry file's text under a span (for checking where a diagnostic points).
  std::string text_at(tonvel_ir::diag::Span s) const {
    // s.file indexes the session's file set, and start and end are offsets into that file's source
    // text.
    return set->files[s.file].source->substr(s.start, s.end - s.start);
  }
};

inline std::shared_ptr<const reg::Registry> shared_test_registry() {
  // A function-local static, built on the first call; every caller shares this one const registry.
  static const auto r = std::make_shared<const reg::Registry>(test_registry());
  return r;
}

// A parameter value holds a number, a string for a choice, or a list of numbers; the list is the
// remaining alternative.
inline nlohmann::ordered_json param_json(const tonvel_ir::music::ParamValue& v) {
  if (const auto* n = std::get_if<double>(&v)) return *n;
  if (const auto* c = std::get_if<std::string>(&v)) return *c;
  return std::get<std::vector<double>>(v);
}

inline nlohmann::ordered_json params_json(const tonvel_ir::music::ParamMap& m) {
  // Starting from an explicit empty object makes an empty map dump as {} rather than null, as
  // effect records with no params expect. ordered_json keeps the map's iteration order.
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  for (const auto& [k, v] : m) o[k] = param_json(v);
  return o;
}

// The patch without spans: {"nodes":[{"name","kind","inputs","rate"}],"output","amp_envelope"}.
inline nlohmann::ordered_json patch_json(const tonvel_ir::patch::PatchSpec& p) {
  using tonvel_ir::patch::PatchInput;
  nlohmann::ordered_json nodes = nlohmann::ordered_json::array();
  for (const auto& n : p.nodes) {
    nlohmann::ordered_json inputs = nlohmann::ordered_json::object();
    for (const auto& [port, in] : n.inputs) {
      // An input becomes a bare number for a constant, {"node": index} for another node, or
      // {"note": name} for a note control.
      if (const auto* c = std::get_if<PatchInput::Const>(&in.value)) {
        inputs[port] = c->value;
      } else if (const auto* r = std::get_if<PatchInput::Node>(&in.value)) {
        inputs[port] = {{"node", r->index}};
      } else {
        inputs[port] = {
            {"note", tonvel_ir::patch::note_control_name(std::get<PatchInput::Note>(in.value).control)}};
      }
    }
    nodes.push_back({{"name", n.name},
                     {"kind", n.kind},
                     {"inputs", inputs},
                     {"rate", reg::rate_name(n.rate)}});
  }
  nlohmann::ordered_json o;
  o["nodes"] = nodes;
  o["output"] = p.output;
  // A patch with no amplitude envelope dumps null, which the graph tables expect.
  o["amp_envelope"] = p.amp_envelope ? nlohmann::ordered_json(*p.amp_envelope) : nullptr;
  return o;
}

inline std::string instrument_json(const tonvel_ir::music::InstrumentSpec& s) {
  nlohmann::ordered_json o;
  o["name"] = s.name;
  o["model"] = s.model;
  o["params"] = params_json(s.params);
  // The patch key appears only for instruments that have a graph.
  if (s.patch) o["patch"] = patch_json(*s.patch);
  return o.dump();
}

inline std::string effect_json(const tonvel_ir::music::EffectSpec& e) {
  nlohmann::ordered_json o;
  o["kind"] = e.kind;
  // The preset key appears only when the effect line named one.
  if (e.preset) o["preset"] = *e.preset;
  o["params"] = params_json(e.params);
  o["mix"] = e.mix;
  o["bypass"] = e.bypass;
  return o.dump();
}

// "CODE message" of every diagnostic, one per line.
inline std::string diag_text(const std::vector<tonvel_ir::diag::Diagnostic>& ds) {
  std::string out;
  // Lines are joined by newlines with none at the end; an empty vector gives an empty string.
  for (const std::string& line : tonvel_testing::diagnostic_lines(ds)) out += (out.empty() ? "" : "\n") + line;
  return out;
}

}  // namespace tonvel_semantics::testing
