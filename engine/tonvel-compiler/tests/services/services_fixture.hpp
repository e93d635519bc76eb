/*
 * A small registry of two engines, two effects and two patch nodes is built once and shared by
 * every ServicesFixture, each of which pairs Services over it with a MemoryLoader that serves
 * imported modules from memory. Tests put module texts into the loader's modules map before
 * querying. marked() turns a source with a "|" cursor into the text and offset that the query
 * methods take. The names, bounds, defaults and docs here are the ones the tests read back in
 * labels and hovers.
 */
#pragma once
// A small registry with exactly the entries the editor-service tests talk
// about, modules served from memory, and sources written with a cursor
// marker "|" where the query's offset goes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_testing/memory_loader.hpp"
#include "tonvel_compiler/services/services.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_compiler::services::testing {

using tonvel_ir::registry::ParamDesc;
using tonvel_ir::registry::ParamUnit;

using tonvel_testing::MemoryLoader;

inline tonvel_ir::registry::Registry make_test_registry() {
  using namespace tonvel_ir::registry;
  Registry r;
  EngineDesc synth;
  synth.model = "synth";
  synth.title = "Synthesizer";
  synth.family = "synth";
  synth.method = "subtractive";
  synth.doc = "Two oscillators into a filter.";
  synth.range = {24, 108};
  // The signature tests show the argument order of num: name, unit, a flag, doc, minimum, maximum
  // and default.
  synth.params = {
      ParamDesc::num("cutoff", ParamUnit::Hertz, true, "filter cutoff", 20, 20000, 1000),
      ParamDesc::choice("osc.wave", {"saw", "square"}, "saw", "wave shape"),
      ParamDesc::num("osc.detune", ParamUnit::Semitones, true, "detune", -12, 12, 0.25),
      ParamDesc::num("env.attack", ParamUnit::Seconds, true, "attack time", 0, 10, 0.01),
      ParamDesc::list("env", ParamUnit::ScalarList, "envelope points", 0, 1),
  };
  synth.presets = {PresetDesc{"warm", "a warm pad", {}, {}}, PresetDesc{"bright", "a lead", {}, {}}};
  EngineDesc patch;
  patch.model = "patch";
  patch.title = "Patch";
  patch.family = "patch";
  patch.method = "graph";
  patch.doc = "A graph of nodes.";
  // The patch engine declares no parameters; it is the model the graph tests use for patch nodes.
  r.engines = {synth, patch};

  EffectDesc reverb;
  reverb.kind = "reverb";
  reverb.title = "Reverb";
  reverb.category = "space";
  reverb.doc = "Room reflections.";
  reverb.params = {ParamDesc::num("size", ParamUnit::Ratio, true, "room size", 0, 1, 0.5),
                   ParamDesc::num("decay", ParamUnit::Seconds, true, "decay time", 0.1, 20, 2)};
  reverb.presets = {PresetDesc{"hall", "a large hall", {}, {}},
                    PresetDesc{"room", "a small room", {}, {}}};
  // default_mix makes reverb's signature gain a third "mix" parameter, shown as "dry/wet in [0,
  // 1], default 0.25".
  reverb.default_mix = 0.25;
  EffectDesc blend;
  blend.kind = "blend";
  blend.title = "Blend";
  blend.category = "utility";
  blend.doc = "Mixes itself.";
  // Blend declares its own mix, and its expected label is "blend(mix)" with a single mix.
  blend.params = {ParamDesc::num("mix", ParamUnit::Ratio, true, "own mix", 0, 1, 1)};
  r.effects = {reverb, blend};

  PatchNodeDesc sine;
  sine.kind = "sine";
  sine.title = "Sine oscillator";
  sine.category = "source";
  sine.doc = "A pure tone.";
  // The signature test shows freq as "Hz (default 440) — frequency", so the third field is the
  // port's default.
  sine.ports = {PortDesc{"freq", ParamUnit::Hertz, 440, 0, 20000, false, "frequency"},
                PortDesc{"phase", ParamUnit::Ratio, 0, 0, 1, true, "start phase"}};
  PatchNodeDesc gain;
  gain.kind = "gain";
  gain.title = "Gain";
  gain.category = "math";
  gain.doc = "Scales a signal.";
  gain.ports = {PortDesc{"amount", ParamUnit::Scalar, 1, 0, 4, false, "factor"}};
  r.patch_nodes = {sine, gain};
  return r;
}

inline const tonvel_ir::registry::Registry& test_registry() {
  // A function-local static is built on the first call only and then shared by every fixture in
  // the process.
  static const tonvel_ir::registry::Registry registry = make_test_registry();
  return registry;
}

// A source with one "|" marking the cursor.
struct Marked {
  std::string text;
  std::uint32_t offset = 0;
};

// Only the first "|" is removed. Without one, substr(0, npos) keeps the whole source and the
// offset stays 0. For example, "f(|" gives the text "f(" and offset 2.
inline Marked marked(std::string_view source) {
  Marked m;
  const auto bar = source.find('|');
  m.text = std::string(source.substr(0, bar));
  if (bar != std::string_view::npos) {
    m.offset = static_cast<std::uint32_t>(bar);
    m.text += source.substr(bar + 1);
  }
  return m;
}

// Services on the test registry, with modules served from `loader`.
struct ServicesFixture {
  // Built over the shared test registry rather than a default one.
  Services services{test_registry()};
  MemoryLoader loader;
};

}  // namespace tonvel_compiler::services::testing
