#pragma once
// The typed registry of the library: the instrument engines with their
// parameters and presets, the effects, and the node kinds of patch
// instruments with their ports. Plain values, equal and hashed member by
// member; TonvelRegistry itself is only their container. Every member is
// required when read except a parameter's default choice and choices; a
// number the library could not write (null) reads as NaN.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_base/json_read.hpp"
#include "tonvel_bridge/record_hash.hpp"
#include "tonvel_bridge/record_json.hpp"

namespace tonvel_bridge {

struct ParamDescription {
  std::string name;
  // "scalar", "ratio", "decibel", "hertz", "seconds", "semitones", "count",
  // "degrees", "hertz_list", "scalar_list" or "choice".
  std::string unit;
  double min = 0;
  double max = 0;
  double default_value = 0;
  std::optional<std::string> default_choice;
  std::optional<std::vector<std::string>> choices;
  bool automatable = false;
  std::string doc;

  const std::string& id() const { return name; }
  bool operator==(const ParamDescription&) const = default;
};

struct PresetDescription {
  std::string name;
  std::string doc;

  const std::string& id() const { return name; }
  bool operator==(const PresetDescription&) const = default;
};

struct EngineDescription {
  // The name compositions write, e.g. "plucked_string".
  std::string model;
  std::string title;
  std::string family;
  std::string method;
  std::string doc;
  // Lowest and highest playable MIDI note.
  std::vector<std::int64_t> range;
  std::vector<ParamDescription> params;
  std::vector<PresetDescription> presets;
  std::vector<std::string> articulations;
  bool pitched = false;

  const std::string& id() const { return model; }
  bool operator==(const EngineDescription&) const = default;
};

struct EffectDescription {
  std::string kind;
  std::string title;
  std::string category;
  std::string doc;
  std::vector<ParamDescription> params;
  std::vector<PresetDescription> presets;
  double default_mix = 0;

  const std::string& id() const { return kind; }
  bool operator==(const EffectDescription&) const = default;
};

struct PatchPortDescription {
  std::string name;
  std::string unit;
  double default_value = 0;
  double min = 0;
  double max = 0;
  bool constant_only = false;
  std::string doc;

  bool operator==(const PatchPortDescription&) const = default;
};

struct PatchNodeDescription {
  std::string kind;
  std::string title;
  std::string category;
  std::string doc;
  std::vector<PatchPortDescription> ports;
  // "audio" or "control".
  std::string output_rate;

  const std::string& id() const { return kind; }
  bool operator==(const PatchNodeDescription&) const = default;
};

// Empty: three empty lists.
struct TonvelRegistry {
  std::vector<EngineDescription> engines;
  std::vector<EffectDescription> effects;
  std::vector<PatchNodeDescription> patch_nodes;
};

std::expected<TonvelRegistry, std::string> read_registry(tonvel_base::JsonValue v);
std::expected<EngineDescription, std::string> read_engine_description(tonvel_base::JsonValue v);
std::expected<EffectDescription, std::string> read_effect_description(tonvel_base::JsonValue v);
std::expected<ParamDescription, std::string> read_param_description(tonvel_base::JsonValue v);
std::expected<PatchNodeDescription, std::string> read_patch_node_description(tonvel_base::JsonValue v);

void write_json(JsonWriter& w, const TonvelRegistry& r);
void write_json(JsonWriter& w, const EngineDescription& r);
void write_json(JsonWriter& w, const EffectDescription& r);
void write_json(JsonWriter& w, const ParamDescription& r);
void write_json(JsonWriter& w, const PresetDescription& r);
void write_json(JsonWriter& w, const PatchNodeDescription& r);
void write_json(JsonWriter& w, const PatchPortDescription& r);

std::size_t hash_value(const EngineDescription& r);
std::size_t hash_value(const EffectDescription& r);
std::size_t hash_value(const ParamDescription& r);
std::size_t hash_value(const PresetDescription& r);
std::size_t hash_value(const PatchNodeDescription& r);
std::size_t hash_value(const PatchPortDescription& r);

}  // namespace tonvel_bridge
