#pragma once
// The parameter model of the effects and the instrument engines: an enum
// names the parameters of one effect or engine, and one table, a row per
// enumerator in enum order, says everything else about each (name, unit,
// range, default, doc). The descriptor is built from the table and the code
// reads a parameter by its enumerator, so the position of a parameter is
// written in one place. `follows` lets each table be checked at compile time
// against its enum.
//
// Choice alternatives that stand for values of an enum (an Lfo shape, a
// filter response) are a table too: a row per alternative pairing its name
// with its value, from which the descriptor's names are derived.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::params {

using tonvel_ir::registry::ParamDesc;
using tonvel_ir::registry::ParamUnit;

// One parameter of an effect or an engine.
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

// A list parameter (unit HertzList or ScalarList); min and max bound each
// element. Never automatable, no default.
template <typename P>
constexpr ParamRow list(P id, std::string_view name, ParamUnit unit, std::string_view doc,
                        double min, double max) {
  return {static_cast<uint32_t>(id), name, unit, false, doc, min, max, 0.0, {}, {}};
}

// A choice parameter (never automatable).
template <typename P>
constexpr ParamRow choice(P id, std::string_view name, std::span<const std::string_view> choices,
                          std::string_view default_choice, std::string_view doc) {
  return {static_cast<uint32_t>(id), name,          ParamUnit::Choice, false, doc, 0.0, 0.0, 0.0,
          choices,                   default_choice};
}

// The position of a parameter in its table, its descriptor and the
// resolved values of an instrument.
template <typename P>
constexpr std::size_t index(P id) {
  static_assert(std::is_enum_v<P>);
  return static_cast<std::size_t>(id);
}

// True when there are `count` rows and row i carries id i: rows written in
// the order of the enum they name, none missing.
template <typename Row>
constexpr bool in_id_order(std::span<const Row> rows, std::size_t count) {
  if (rows.size() != count) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (static_cast<std::size_t>(rows[i].id) != i) return false;
  }
  return true;
}

// True when row i is the parameter of enumerator i and every enumerator
// before P::Count has its row.
template <typename P>
constexpr bool follows(std::span<const ParamRow> rows) {
  return in_id_order(rows, index(P::Count));
}

// The parameter enumerator of a descriptor position; P::Count for a
// position past the last parameter.
template <typename P>
constexpr P param_at(uint32_t index) {
  return index < static_cast<uint32_t>(P::Count) ? static_cast<P>(index) : P::Count;
}

// A level in dB limited to the range of the parameter at `index`: min
// below it, max above it, and min for NaN. A gain of thousands of dB is
// infinite, and an effect that starts its gain from a level when reset
// would keep that infinity through any later setting; every effect passes
// what it takes through this. Other units, and positions past the table,
// give the value unchanged: the effects read them as stored. Safe on the
// audio thread.
constexpr float level_in_range(std::span<const ParamRow> rows, uint32_t index, float value) noexcept {
  if (index >= rows.size() || rows[index].unit != ParamUnit::Decibel) return value;
  return core::at_most(core::at_least(value, static_cast<float>(rows[index].min)),
                       static_cast<float>(rows[index].max));
}

// Tables written in parts (an engine's own rows, then the shared vibrato
// and envelope rows) joined into one.
template <std::size_t... N>
constexpr std::array<ParamRow, (N + ...)> join(const std::array<ParamRow, N>&... parts) {
  std::array<ParamRow, (N + ...)> out{};
  std::size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)),
    at += N),
   ...);
  return out;
}

// The descriptor's parameter list, in table order.
std::vector<ParamDesc> param_descs(std::span<const ParamRow> rows);

// One alternative of a choice parameter and the value it stands for.
template <typename E>
struct ChoiceRow {
  std::string_view name;
  E value;
};

// The names of the alternatives, in table order, for a ParamRow's choices.
template <typename E, std::size_t N>
constexpr std::array<std::string_view, N> choice_names(const ChoiceRow<E> (&rows)[N]) {
  std::array<std::string_view, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = rows[i].name;
  return out;
}

// The value of the choice-th alternative; nothing past the last one.
template <typename E>
constexpr std::optional<E> choice_value(std::span<const ChoiceRow<E>> rows, std::size_t choice) {
  if (choice >= rows.size()) return std::nullopt;
  return rows[choice].value;
}

// True when `doc` lists the rows by position, as a numeric parameter that
// selects an alternative by number documents them: "0 <name>, 1 <name>, …,
// <last> <name>." (at most ten rows).
template <typename E, std::size_t N>
constexpr bool documents_choices(std::string_view doc, const ChoiceRow<E> (&rows)[N]) {
  if (N > 10) return false;
  for (std::size_t k = 0; k < N; ++k) {
    if (k > 0) {
      if (!doc.starts_with(", ")) return false;
      doc.remove_prefix(2);
    }
    if (!doc.starts_with(static_cast<char>('0' + k))) return false;
    doc.remove_prefix(1);
    if (!doc.starts_with(' ')) return false;
    doc.remove_prefix(1);
    if (!doc.starts_with(rows[k].name)) return false;
    doc.remove_prefix(rows[k].name.size());
  }
  return doc == ".";
}

}  // namespace tonvel_dsp::params
