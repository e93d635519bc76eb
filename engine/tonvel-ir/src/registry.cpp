/*
 * Turns parameter units and rates into their names, builds parameter descriptions (numeric, list
 * or choice), converts a latency to a whole number of samples, and finds engines, effects and
 * patch nodes by name. The three lookups share one linear search over the registry's vectors.
 */
#include "tonvel_ir/registry.hpp"

#include <cmath>
#include <limits>

#include "tonvel_base/fault.hpp"

namespace tonvel_ir::registry {

std::string_view param_unit_name(ParamUnit unit) {
  // Each enumerator has its own name; a value outside them falls through to `internal_fault`.
  switch (unit) {
    case ParamUnit::Scalar: return "scalar";
    case ParamUnit::Ratio: return "ratio";
    case ParamUnit::Decibel: return "decibel";
    case ParamUnit::Hertz: return "hertz";
    case ParamUnit::Seconds: return "seconds";
    case ParamUnit::Semitones: return "semitones";
    case ParamUnit::Count: return "count";
    case ParamUnit::Degrees: return "degrees";
    case ParamUnit::HertzList: return "hertz_list";
    case ParamUnit::ScalarList: return "scalar_list";
    case ParamUnit::Choice: return "choice";
  }
  tonvel_base::internal_fault("unknown parameter unit");
}

std::string_view rate_name(Rate rate) {
  switch (rate) {
    case Rate::Audio: return "audio";
    case Rate::Control: return "control";
  }
  tonvel_base::internal_fault("unknown rate");
}

ParamDesc ParamDesc::num(std::string_view name, ParamUnit unit, bool automatable,
                         std::string_view doc, double min, double max, double default_value) {
  ParamDesc p;
  p.name = std::string(name);
  p.unit = unit;
  p.min = min;
  p.max = max;
  p.default_value = default_value;
  p.automatable = automatable;
  p.doc = std::string(doc);
  return p;
}

// Unlike `num`, no default value or automatable flag is set, so those keep the struct's initial
// values.
ParamDesc ParamDesc::list(std::string_view name, ParamUnit unit, std::string_view doc, double min,
                          double max) {
  ParamDesc p;
  p.name = std::string(name);
  p.unit = unit;
  p.min = min;
  p.max = max;
  p.doc = std::string(doc);
  return p;
}

ParamDesc ParamDesc::choice(std::string_view name, std::vector<std::string> choices,
                            std::string_view default_choice, std::string_view doc) {
  // The range fields are not set, and `default_choice` is stored without checking it against
  // `choices`.
  ParamDesc p;
  p.name = std::string(name);
  p.unit = ParamUnit::Choice;
  p.default_choice = std::string(default_choice);
  p.choices = std::move(choices);
  p.doc = std::string(doc);
  return p;
}

std::uint64_t LatencyDesc::samples_at(double sample_rate) const {
  // Rounds half up: 0.0001 s at 44100 Hz gives 4.41, and floor(4.91) is 4. A NaN or negative
  // product fails both tests below and leaves `whole` at 0.
  double d = std::floor(seconds * sample_rate + 0.5);
  std::uint64_t whole = 0;
  // 2^64 as a double; anything at or above saturates.
  constexpr double kTwo64 = 18446744073709551616.0;
  if (d >= kTwo64) {
    whole = std::numeric_limits<std::uint64_t>::max();
  } else if (d > 0) {
    whole = static_cast<std::uint64_t>(d);
  }
  // Unsigned addition wraps on overflow, so a sum below `whole` means it overflowed. For example,
  // `whole` at the maximum plus 1 sample wraps to 0, and the maximum is returned instead.
  std::uint64_t total = whole + samples;
  return total < whole ? std::numeric_limits<std::uint64_t>::max() : total;
}

namespace {

template <typename T, typename Key>
const T* find_first(const std::vector<T>& items, Key key, std::string_view name) {
  for (const T& item : items) {
    if (item.*key == name) return &item;
  }
  return nullptr;
}

}  // namespace

const EngineDesc* Registry::engine(std::string_view model) const {
  return find_first(engines, &EngineDesc::model, model);
}

const EffectDesc* Registry::effect(std::string_view kind) const {
  return find_first(effects, &EffectDesc::kind, kind);
}

const PatchNodeDesc* Registry::patch_node(std::string_view kind) const {
  return find_first(patch_nodes, &PatchNodeDesc::kind, kind);
}

}  // namespace tonvel_ir::registry
