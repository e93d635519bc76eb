#pragma once
// The parameter model of an effect: an enum names its parameters, and one
// table, a row per enumerator in enum order, says everything else about
// each (name, unit, range, default, doc). The descriptor is built from the
// table and `set_param` / `set_choice` switch on the enum, so the position
// of a parameter is written in one place. `follows` lets each effect check
// at compile time that its table and its enum agree.

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects {

using tonvel_ir::registry::ParamDesc;
using tonvel_ir::registry::ParamUnit;

// One parameter of an effect.
struct ParamRow {
  uint32_t id;  // the parameter's enumerator
  std::string_view name;
  ParamUnit unit;
  bool automatable;
  std::string_view doc;
  double min, max, default_value;
  // Choice parameters only: the alternatives and the default one.
  std::span<const std::string_view> choices;
  std::string_view default_choice;
};

// A numeric parameter.
template <typename P>
constexpr ParamRow num(P id, std::string_view name, ParamUnit unit, bool automatable,
                       std::string_view doc, double min, double max, double default_value) {
  return {static_cast<uint32_t>(id), name, unit, automatable, doc, min, max, default_value, {}, {}};
}

// A choice parameter (never automatable).
template <typename P>
constexpr ParamRow choice(P id, std::string_view name, std::span<const std::string_view> choices,
                          std::string_view default_choice, std::string_view doc) {
  return {static_cast<uint32_t>(id), name,          ParamUnit::Choice, false, doc, 0.0, 0.0, 0.0,
          choices,                   default_choice};
}

// True when row i is the parameter of enumerator i and every enumerator
// before P::Count has its row.
template <typename P>
constexpr bool follows(std::span<const ParamRow> rows) {
  static_assert(std::is_enum_v<P>);
  if (rows.size() != static_cast<std::size_t>(P::Count)) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id != i) return false;
  }
  return true;
}

// The parameter enumerator of a descriptor position; P::Count for a
// position past the last parameter.
template <typename P>
constexpr P param_at(uint32_t index) {
  return index < static_cast<uint32_t>(P::Count) ? static_cast<P>(index) : P::Count;
}

// The descriptor's parameter list, in table order.
std::vector<ParamDesc> param_descs(std::span<const ParamRow> rows);

}  // namespace tonvel_dsp::effects
