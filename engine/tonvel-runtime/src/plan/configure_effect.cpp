/*
 * Sets an effect's parameters from a spec: first the values of any named preset, numbers before
 * choices, then each explicit parameter, so explicit values override the preset. Each name is
 * looked up in the effect description, and its position in the description's parameter list is the
 * index passed to the effect. The first unknown name, wrong kind of value or non-finite number
 * stops the call with a message, and settings already applied stay in place.
 */
#include "tonvel_runtime/plan/configure_effect.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "tonvel_base/fault.hpp"

namespace tonvel_runtime::plan {

namespace {

using tonvel_ir::registry::EffectDesc;
using tonvel_ir::registry::ParamDesc;
using tonvel_ir::registry::ParamUnit;

// A value to apply: a number or a choice name (lists are neither).
struct Value {
  // This code sets at most one of the two fields; a list value sets neither and so fails apply's
  // kind check.
  std::optional<double> number;
  std::optional<std::string_view> choice;
};

// A choice parameter receives the index of the choice name within param.choices; any other
// parameter receives the number clamped to [min, max] and narrowed to float.
[[nodiscard]] std::expected<void, std::string> apply(tonvel_dsp::effect::Effect& effect, const EffectDesc& desc,
                                                     std::string_view name, const Value& value) {
  auto found = std::find_if(desc.params.begin(), desc.params.end(),
                            [&](const ParamDesc& p) { return p.name == name; });
  if (found == desc.params.end()) {
    return std::unexpected(fmt::format("effect '{}' has no parameter '{}'", desc.kind, name));
  }
  const auto index = static_cast<std::uint32_t>(found - desc.params.begin());
  const ParamDesc& param = *found;
  if (param.unit == ParamUnit::Choice) {
    if (!value.choice) {
      return std::unexpected(
          fmt::format("effect '{}': parameter '{}' expects a choice", desc.kind, name));
    }
    auto choice = std::find(param.choices.begin(), param.choices.end(), *value.choice);
    if (choice == param.choices.end()) {
      return std::unexpected(fmt::format("effect '{}': '{}' is not a choice of '{}'", desc.kind,
                                         *value.choice, name));
    }
    effect.set_choice(index, static_cast<std::uint32_t>(choice - param.choices.begin()));
    return {};
  }
  if (!value.number) {
    return std::unexpected(
        fmt::format("effect '{}': parameter '{}' expects a number", desc.kind, name));
  }
  // Non-finite numbers are rejected here, before clamping.
  if (!std::isfinite(*value.number)) {
    return std::unexpected(fmt::format("effect '{}': parameter '{}' is not finite", desc.kind, name));
  }
  // With a range of 0 to 100, a value of 150 sets 100.
  effect.set_param(index,
                   static_cast<float>(tonvel_base::clamp(*value.number, param.min, param.max)));
  return {};
}

}  // namespace

std::expected<void, std::string> configure_effect(tonvel_dsp::effect::Effect& effect,
                                                  const EffectDesc& desc,
                                                  const tonvel_ir::music::EffectSpec& spec) {
  if (spec.preset) {
    auto preset = std::find_if(desc.presets.begin(), desc.presets.end(),
                               [&](const auto& p) { return p.name == *spec.preset; });
    if (preset == desc.presets.end()) {
      return std::unexpected(fmt::format("effect '{}' has no preset '{}'", desc.kind, *spec.preset));
    }
    for (const auto& [name, number] : preset->values) {
      // The preset's numbers all go through apply as well, so a preset naming an unknown parameter
      // fails the whole configuration.
      if (auto done = apply(effect, desc, name, {number, std::nullopt}); !done) return done;
    }
    for (const auto& [name, choice] : preset->choices) {
      if (auto done = apply(effect, desc, name, {std::nullopt, choice}); !done) return done;
    }
  }
  // ParamMap iterates in ascending byte order of the names.
  for (const auto& [name, param] : spec.params) {
    Value value;
    if (const auto* number = std::get_if<tonvel_ir::music::NumberValue>(&param)) value.number = *number;
    if (const auto* choice = std::get_if<tonvel_ir::music::ChoiceValue>(&param)) value.choice = *choice;
    if (auto done = apply(effect, desc, name, value); !done) return done;
  }
  return {};
}

}  // namespace tonvel_runtime::plan
