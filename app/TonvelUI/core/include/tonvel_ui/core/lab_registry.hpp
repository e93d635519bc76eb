#pragma once
// The studio's shared decoded copy of the engine library's registry: the
// instrument engines, effects and patch-node kinds with their parameters,
// presets and ports, as the instrument lab, the patch editor and the wave
// lab read them. Its records are the bridge's registry records; it is read
// from the registry document the bridge hands over as text, once per
// process, by the rules of tonvel_bridge::kLabRegistryRules, and never
// changes afterwards.
//
// Decoding is strict: a missing required key or a value of another type
// anywhere makes the whole document unreadable, and the registry is then
// empty (three empty lists), silently. Keys match in snake_case or
// camelCase ("default_mix" and "defaultMix" both name `default_mix`); keys
// not in the records are ignored.

#include <string_view>

#include "tonvel_bridge/registry.hpp"
#include "tonvel_ui/core/lab_param.hpp"

namespace tonvel_ui::core {

// The registry records under the names the lab's code uses.
using LabEngine = tonvel_bridge::EngineDescription;
using LabEffect = tonvel_bridge::EffectDescription;
using LabPreset = tonvel_bridge::PresetDescription;
using LabPort = tonvel_bridge::PatchPortDescription;
using LabPatchNode = tonvel_bridge::PatchNodeDescription;

struct LabRegistry : tonvel_bridge::TonvelRegistry {
  // The process's registry, decoded from the engine library's document on
  // first use (safe from any thread) and kept for the life of the process.
  static const LabRegistry& shared();

  // The first entry of that name in registry order (names compared exactly),
  // or none.
  const LabEngine* engine(std::string_view model) const;
  const LabPatchNode* node(std::string_view kind) const;
  const LabEffect* effect(std::string_view kind) const;

  bool empty() const { return engines.empty() && effects.empty() && patch_nodes.empty(); }
};

// An engine's first parameter of that name (names compared exactly), or
// none.
const LabParam* engine_param(const LabEngine& engine, std::string_view name);

// The registry of one document text; the empty registry when the text is
// empty, not JSON, an error document, or breaks any rule of the records.
LabRegistry decode_lab_registry(std::string_view text);

}  // namespace tonvel_ui::core
