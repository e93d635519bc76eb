#pragma once
// The typed registry of the library: the instrument engines with their
// parameters and presets, the effects, and the node kinds of patch
// instruments with their ports. Plain values, equal and hashed member by
// member; TonvelRegistry itself is only their container. These are the
// application's one set of registry records: the bridge reads them by the
// library's rules (kRegistryRules), the application's shared copy
// (LabRegistry) by its own (kLabRegistryRules), from the same tables.
//
// By the library's rules every member is required when read except a
// parameter's default choice and choices and a preset's values and
// choices; a number the library could not write (null) reads as NaN.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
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
  // The preset's numbers and choices by parameter name. On the wire each
  // is a list of [name, value] pairs (items past the second are not read, a
  // later pair of a name wins); anything but a list reads as no pairs.
  std::map<std::string, double> values{};
  std::map<std::string, std::string> choices{};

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

// The library's rules: the engine's, with null read as NaN for a number and
// a preset's doc required.
inline constexpr tonvel_base::RecordRules kRegistryRules{.defaulted_fields_required = true,
                                                         .null_numbers_are_nan = true};
// The rules of the application's shared copy: keys in snake_case or
// camelCase, records only as objects, whole numbers also written 2.0, a null
// number refused, a preset's doc may be left out or null (empty).
inline constexpr tonvel_base::RecordRules kLabRegistryRules{
    .array_form = false, .integral_floats = true, .camel_case_keys = true};

// The registry read by kRegistryRules.
[[nodiscard]] std::expected<TonvelRegistry, std::string> read_registry(tonvel_base::JsonValue v);
// The registry read by `Rules`: one of the two sets above.
template <tonvel_base::RecordRules Rules>
[[nodiscard]] std::expected<TonvelRegistry, std::string> read_registry_by(tonvel_base::JsonValue v);
extern template std::expected<TonvelRegistry, std::string> read_registry_by<kRegistryRules>(tonvel_base::JsonValue);
extern template std::expected<TonvelRegistry, std::string> read_registry_by<kLabRegistryRules>(
    tonvel_base::JsonValue);
[[nodiscard]] std::expected<EngineDescription, std::string> read_engine_description(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<EffectDescription, std::string> read_effect_description(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<ParamDescription, std::string> read_param_description(tonvel_base::JsonValue v);
[[nodiscard]] std::expected<PatchNodeDescription, std::string> read_patch_node_description(tonvel_base::JsonValue v);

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
