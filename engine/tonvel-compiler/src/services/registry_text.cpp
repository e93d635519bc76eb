/*
 * Turns registry parameter, port and effect descriptions into the one-line texts used by hover and
 * signature help. It also finds which effect an opening parenthesis calls. Unit names come from a
 * table indexed by the ParamUnit value. param_detail picks its wording by unit: lists show only
 * the unit, choices show the options and the default, and every other unit shows its range and
 * default.
 */
#include "tonvel_compiler/services/registry_text.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>

#include "services/tokens.hpp"
#include "tonvel_base/number_text.hpp"

namespace tonvel_compiler::services {
namespace {

using tonvel_ir::registry::ParamUnit;
using tonvel_base::message_number_text;

// By unit kind, in the order of ParamUnit.
constexpr std::array<std::string_view, 11> kUnitWords = {
    "number", "ratio",   "dB",         "Hz",
    "s",      "st",      "integer",    "deg",
    "list of Hz", "list of numbers", "choice",
};

}  // namespace

std::string_view unit_word(ParamUnit unit) {
  // A unit value beyond the eleven table entries yields an empty word instead of reading past the
  // array.
  const auto i = static_cast<std::size_t>(unit);
  return i < kUnitWords.size() ? kUnitWords[i] : std::string_view{};
}

std::string param_detail(const tonvel_ir::registry::ParamDesc& param) {
  switch (param.unit) {
    case ParamUnit::HertzList:
    case ParamUnit::ScalarList:
      return fmt::format("{} — {}", unit_word(param.unit), param.doc);
    case ParamUnit::Choice:
      // Choices are joined as `a | b | c`. A missing default choice prints as empty text.
      return fmt::format("{} (default {}) — {}", fmt::join(param.choices, " | "),
                         param.default_choice.value_or(""), param.doc);
    default:
      return fmt::format("{} in [{}, {}], default {} — {}", unit_word(param.unit),
                         message_number_text(param.min), message_number_text(param.max),
                         message_number_text(param.default_value), param.doc);
  }
}

std::string port_detail(const tonvel_ir::registry::PortDesc& port) {
  return fmt::format("{} (default {}) — {}", unit_word(port.unit),
                     message_number_text(port.default_value), port.doc);
}

std::string mix_detail(const tonvel_ir::registry::EffectDesc& effect) {
  return fmt::format("dry/wet in [0, 1], default {}", message_number_text(effect.default_mix));
}

const tonvel_ir::registry::EffectDesc* effect_of_call(
    const std::vector<tonvel_lexer::Token>& tokens, std::size_t paren,
    const tonvel_ir::registry::Registry& registry) {
  // A parenthesis at index 0 has no callee before it, and one past the end is not a token. Both
  // give nullptr.
  if (paren == 0 || paren >= tokens.size()) return nullptr;
  const auto& before = tokens[paren - 1];
  if (detail::is_ident(before)) {
    if (const auto* effect = registry.effect(before.text())) return effect;
  }
  // `reverb hall(`: an effect, one of its presets, then the parenthesis.
  if (paren > 1 && !detail::first_on_line(tokens, paren - 1) && detail::is_ident(tokens[paren - 2])) {
    return registry.effect(tokens[paren - 2].text());
  }
  return nullptr;
}

}  // namespace tonvel_compiler::services
