#pragma once
// The registry: the catalogue of instrument engines, effects and patch-node
// kinds a program may use, each with its parameters, presets and
// documentation. The rows come from the descriptor tables of the
// signal-processing library and the instrument engines; the compiler driver
// builds one shared Registry from them and never changes it afterwards.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tonvel_ir::registry {

// What the number of a parameter or port means, or that the parameter is a
// list or a choice. The order is part of the documents.
enum class ParamUnit : std::uint8_t {
  Scalar,
  Ratio,
  Decibel,
  Hertz,
  Seconds,
  Semitones,
  Count,
  Degrees,
  HertzList,
  ScalarList,
  Choice,
};

// "scalar", "ratio", … "choice": the names the documents write.
std::string_view param_unit_name(ParamUnit unit);

// Whether a patch node's output runs at audio or at control rate.
enum class Rate : std::uint8_t { Audio, Control };

// "audio" or "control".
std::string_view rate_name(Rate rate);

// One parameter of an engine or effect. Made by exactly one of the three
// constructors below, which copy every text argument.
struct ParamDesc {
  std::string name;
  ParamUnit unit = ParamUnit::Scalar;
  double min = 0.0;
  double max = 0.0;
  // Default value; 0 for list and choice parameters.
  double default_value = 0.0;
  // Present for choice parameters only.
  std::optional<std::string> default_choice;
  // The names a choice parameter accepts; empty otherwise.
  std::vector<std::string> choices;
  bool automatable = false;
  std::string doc;

  // A numeric parameter.
  static ParamDesc num(std::string_view name, ParamUnit unit, bool automatable,
                       std::string_view doc, double min, double max, double default_value);
  // A list parameter (unit HertzList or ScalarList); min and max bound each
  // element. Never automatable.
  static ParamDesc list(std::string_view name, ParamUnit unit, std::string_view doc, double min,
                        double max);
  // A choice parameter: unit Choice, numbers 0, never automatable.
  static ParamDesc choice(std::string_view name, std::vector<std::string> choices,
                          std::string_view default_choice, std::string_view doc);

  bool operator==(const ParamDesc&) const = default;
};

// A named parameter set.
struct PresetDesc {
  std::string name;
  std::string doc;
  // Parameter name and number, in table order.
  std::vector<std::pair<std::string, double>> values;
  // Parameter name and choice name, in table order.
  std::vector<std::pair<std::string, std::string>> choices;

  bool operator==(const PresetDesc&) const = default;
};

// The fixed processing delay of an effect.
struct LatencyDesc {
  double seconds = 0.0;
  std::uint32_t samples = 0;

  // The delay in samples at `sample_rate`: floor(seconds × rate + 0.5) +
  // samples, saturated to the 64-bit range (a negative or NaN seconds part
  // counts as 0).
  std::uint64_t samples_at(double sample_rate) const;

  bool operator==(const LatencyDesc&) const = default;
};

// One instrument engine.
struct EngineDesc {
  std::string model;
  std::string title;
  std::string family;
  std::string method;
  std::string doc;
  // Lowest and highest MIDI note of the playing range.
  std::array<std::uint8_t, 2> range{0, 127};
  std::vector<ParamDesc> params;
  std::vector<PresetDesc> presets;
  // The articulation names the engine responds to.
  std::vector<std::string> articulations;
  // False for unpitched engines such as the kick drum.
  bool pitched = true;

  bool operator==(const EngineDesc&) const = default;
};

// One effect. Its parameters are set by their index in `params`.
struct EffectDesc {
  std::string kind;
  std::string title;
  std::string category;
  std::string doc;
  std::vector<ParamDesc> params;
  std::vector<PresetDesc> presets;
  LatencyDesc latency;
  // Dry/wet mix used when the source gives none, 0 to 1.
  double default_mix = 1.0;

  bool operator==(const EffectDesc&) const = default;
};

// One input of a patch node.
struct PortDesc {
  std::string name;
  ParamUnit unit = ParamUnit::Scalar;
  double default_value = 0.0;
  double min = 0.0;
  double max = 0.0;
  // The input accepts only a constant, not another node or a note control.
  bool constant_only = false;
  std::string doc;

  bool operator==(const PortDesc&) const = default;
};

// One kind of node of a patch instrument.
struct PatchNodeDesc {
  std::string kind;
  std::string title;
  std::string category;
  std::string doc;
  std::vector<PortDesc> ports;
  Rate output_rate = Rate::Audio;

  bool operator==(const PatchNodeDesc&) const = default;
};

struct Registry {
  std::vector<EngineDesc> engines;
  std::vector<EffectDesc> effects;
  std::vector<PatchNodeDesc> patch_nodes;

  // Linear, byte-exact, case-sensitive lookups; the first match wins and a
  // missing name gives nullptr. The pointers stay valid while the registry
  // is unchanged.
  const EngineDesc* engine(std::string_view model) const;
  const EffectDesc* effect(std::string_view kind) const;
  const PatchNodeDesc* patch_node(std::string_view kind) const;

  // The registry document: one compact JSON object (no spaces or line
  // breaks) with "engines", "effects" and "patch_nodes". Cannot fail.
  std::string to_json() const;

  bool operator==(const Registry&) const = default;
};

}  // namespace tonvel_ir::registry
