#pragma once
// The studio's own decoded copy of the engine library's registry: the
// instrument engines, effects and patch-node kinds with their parameters,
// presets and ports, as the instrument lab, the patch editor and the wave
// lab read them. It is decoded once per process from the registry document
// the bridge hands over as text, apart from the bridge's own registry
// records, and never changes afterwards.
//
// Decoding is strict: a missing required key or a value of another type
// anywhere makes the whole document unreadable, and the registry is then
// empty (three empty lists), silently. Keys are matched after turning
// snake_case into camelCase, so "default_mix" and "defaultMix" both name
// `default_mix`; keys not listed are ignored.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/lab_param.hpp"

namespace tonvel_ui::core {

// A named preset of an engine or effect. On the wire its maps are lists of
// [name, value] pairs; a later pair of the same name wins.
struct LabPreset {
  std::string name;
  std::string doc;
  std::map<std::string, double> values;
  std::map<std::string, std::string> choices;

  bool operator==(const LabPreset&) const = default;
};

struct LabEngine {
  std::string model;
  std::string title;
  std::string family;
  std::string method;
  std::string doc;
  // The playable range as MIDI note numbers, lowest then highest.
  std::vector<std::int64_t> range;
  std::vector<LabParam> params;
  std::vector<LabPreset> presets;
  std::vector<std::string> articulations;
  bool pitched = false;

  bool operator==(const LabEngine&) const = default;
};

struct LabEffect {
  std::string kind;
  std::string title;
  std::string category;
  std::string doc;
  std::vector<LabParam> params;
  std::vector<LabPreset> presets;
  double default_mix = 0;

  bool operator==(const LabEffect&) const = default;
};

// One input port of a patch-node kind.
struct LabPort {
  std::string name;
  std::string unit;
  double default_value = 0;
  double min = 0;
  double max = 0;
  // True when the port takes a constant only, not a signal.
  bool constant_only = false;
  std::string doc;

  bool operator==(const LabPort&) const = default;
};

struct LabPatchNode {
  std::string kind;
  std::string title;
  std::string category;
  std::string doc;
  // In the order the patch source writes the node's arguments.
  std::vector<LabPort> ports;
  // "audio" or "control".
  std::string output_rate;

  bool operator==(const LabPatchNode&) const = default;
};

struct LabRegistry {
  std::vector<LabEngine> engines;
  std::vector<LabEffect> effects;
  std::vector<LabPatchNode> patch_nodes;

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

// The registry of one document text; the empty registry when the text is
// empty, not JSON, an error document, or breaks any rule of the records.
LabRegistry decode_lab_registry(std::string_view text);

// The key a snake_case key matches: split at inner underscores, the first
// word lower-cased, the others capitalised, joined; underscores at the ends
// stay, and a key without an inner underscore is left as it is.
// "patch_nodes" → "patchNodes", "_a_b_" → "_aB_", "Model" → "Model".
std::string camel_from_snake(std::string_view key);

std::size_t hash_value(const LabPreset& p);
std::size_t hash_value(const LabEngine& e);
std::size_t hash_value(const LabEffect& e);
std::size_t hash_value(const LabPort& p);
std::size_t hash_value(const LabPatchNode& n);

}  // namespace tonvel_ui::core
