/*
 * Checks an instrument spec's named values against an engine descriptor and builds the Resolved
 * table in three layers: descriptor defaults, then the named preset, then every other spec entry.
 * Lookups by name are linear scans through find_param and find_choice. Each failure returns at
 * once with a message that starts with the instrument's name. list copies a list-valued entry out
 * as floats, and preset builds a PresetDesc that owns its strings.
 */
#include "params/resolve.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <variant>

#include <fmt/format.h>

#include "tonvel_base/number_text.hpp"

namespace tonvel_instruments::params {

namespace {

using tonvel_ir::music::ChoiceValue;
using tonvel_ir::music::ListValue;
using tonvel_ir::music::NumberValue;
using tonvel_ir::registry::ParamUnit;
using tonvel_base::message_number_text;

// Linear scan that returns the position of the first parameter with this name, or -1 when there is
// none.
std::ptrdiff_t find_param(const EngineDesc& desc, std::string_view name) {
  for (size_t i = 0; i < desc.params.size(); ++i) {
    if (desc.params[i].name == name) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// Position of the first choice equal to `name`, or -1.
std::ptrdiff_t find_choice(const ParamDesc& p, std::string_view name) {
  const auto it = std::find(p.choices.begin(), p.choices.end(), name);
  // The iterator difference is the choice's position in p.choices.
  return it == p.choices.end() ? -1 : it - p.choices.begin();
}

// The two units whose values are lists rather than single numbers.
bool is_list_unit(ParamUnit u) { return u == ParamUnit::HertzList || u == ParamUnit::ScalarList; }

// For example, {"a", "b", "c"} gives "a, b, c"; an empty vector gives "".
std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ", ";
    out += parts[i];
  }
  return out;
}

}  // namespace

std::expected<Resolved, std::string> resolve(const EngineDesc& desc, const InstrumentSpec& spec) {
  const std::string& inst = spec.name;
  Resolved r;
  // Builds one entry per descriptor parameter, in descriptor order, so a find_param position
  // indexes values, names and choices alike.
  for (const ParamDesc& p : desc.params) {
    r.values.push_back(static_cast<float>(p.default_value));
    r.names.push_back(p.name);
    size_t choice = 0;
    // A default_choice that is not among the choices gives -1, which the max turns into position
    // 0.
    if (p.default_choice) choice = static_cast<size_t>(std::max<std::ptrdiff_t>(find_choice(p, *p.default_choice), 0));
    r.choices.push_back(choice);
  }
  // Returns a std::unexpected holding the message, which converts to the function's expected
  // result.
  const auto no_param = [&](std::string_view name) {
    return std::unexpected(
        fmt::format("instrument '{}': model '{}' has no parameter '{}'", inst, desc.model, name));
  };

  // The preset is applied before the loop over entries, so an explicit entry always overrides the
  // preset whatever its key's order.
  if (const auto it = spec.params.find("preset"); it != spec.params.end()) {
    const auto* preset_name = std::get_if<ChoiceValue>(&it->second);
    if (preset_name == nullptr) {
      return std::unexpected(fmt::format("instrument '{}': preset must be a name", inst));
    }
    const auto pr = std::find_if(desc.presets.begin(), desc.presets.end(),
                                 [&](const PresetDesc& d) { return d.name == *preset_name; });
    if (pr == desc.presets.end()) {
      return std::unexpected(fmt::format("instrument '{}': model '{}' has no preset '{}'", inst,
                                         desc.model, *preset_name));
    }
    // Preset values come from the descriptor itself: taken as they are.
    for (const auto& [name, value] : pr->values) {
      const auto i = find_param(desc, name);
      if (i < 0) return no_param(name);
      // Preset values skip the range check and the clamp.
      r.values[static_cast<size_t>(i)] = static_cast<float>(value);
    }
    for (const auto& [name, choice] : pr->choices) {
      const auto i = find_param(desc, name);
      if (i < 0) return no_param(name);
      const auto c = find_choice(desc.params[static_cast<size_t>(i)], choice);
      // A preset choice name that is not found becomes position 0 rather than an error.
      r.choices[static_cast<size_t>(i)] = static_cast<size_t>(std::max<std::ptrdiff_t>(c, 0));
    }
  }

  // The preset key was handled above; every other key must name a descriptor parameter.
  for (const auto& [key, value] : spec.params) {
    if (key == "preset") continue;
    const auto i = find_param(desc, key);
    if (i < 0) return no_param(key);
    const auto idx = static_cast<size_t>(i);
    const ParamDesc& p = desc.params[idx];
    const auto wrong_kind = [&] {
      return std::unexpected(
          fmt::format("instrument '{}': parameter '{}' has the wrong kind of value", inst, key));
    };
    const auto needs_number = [&] {
      return std::unexpected(
          fmt::format("instrument '{}': parameter '{}' needs a finite number", inst, key));
    };
    // A choice parameter takes only a name, and the name must match one of its choices exactly.
    if (p.unit == ParamUnit::Choice) {
      const auto* name = std::get_if<ChoiceValue>(&value);
      if (name == nullptr) return wrong_kind();
      const auto c = find_choice(p, *name);
      if (c < 0) {
        return std::unexpected(fmt::format("instrument '{}': '{}' is not a valid {} (expected one of {})",
                                           inst, *name, key, join(p.choices)));
      }
      r.choices[idx] = static_cast<size_t>(c);
    } else if (const auto* items = std::get_if<ListValue>(&value)) {
      if (!is_list_unit(p.unit)) return needs_number();
      for (const double x : *items) {
        // Written as a negated conjunction so that NaN also fails the check.
        if (!(std::isfinite(x) && p.min <= x && x <= p.max)) {
          return std::unexpected(fmt::format("instrument '{}': a value of '{}' is outside [{}, {}]",
                                             inst, key, message_number_text(p.min),
                                             message_number_text(p.max)));
        }
      }
    } else {
      // A list parameter given a single value is the wrong kind; a non-number or non-finite value
      // is rejected before clamping.
      if (is_list_unit(p.unit)) return wrong_kind();
      const auto* number = std::get_if<NumberValue>(&value);
      if (number == nullptr || !std::isfinite(*number)) return needs_number();
      double x = *number;
      // Out-of-range numbers are clamped, not rejected: with range [0, 10], 12 becomes 10 and -3
      // becomes 0.
      if (x < p.min) x = p.min;
      if (x > p.max) x = p.max;
      r.values[idx] = static_cast<float>(x);
    }
  }
  return r;
}

std::vector<float> list(const InstrumentSpec& spec, std::string_view name) {
  std::vector<float> out;
  const auto it = spec.params.find(std::string(name));
  // An absent name gives an empty vector, as does a value that is not a list.
  if (it == spec.params.end()) return out;
  if (const auto* items = std::get_if<ListValue>(&it->second)) {
    out.reserve(items->size());
    for (const double x : *items) out.push_back(static_cast<float>(x));
  }
  return out;
}

// Every string_view is copied into a std::string, so the arguments need not outlive the
// PresetDesc.
PresetDesc preset(std::string_view name, std::string_view doc,
                  const std::vector<std::pair<std::string_view, double>>& values,
                  const std::vector<std::pair<std::string_view, std::string_view>>& choices) {
  PresetDesc p;
  p.name = std::string(name);
  p.doc = std::string(doc);
  for (const auto& [n, v] : values) p.values.emplace_back(std::string(n), v);
  for (const auto& [n, c] : choices) p.choices.emplace_back(std::string(n), std::string(c));
  return p;
}

}  // namespace tonvel_instruments::params
