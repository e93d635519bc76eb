// Lookups in the mode and chord tables.

#include "builtins/scales.hpp"

namespace tonvel_semantics::builtins {
namespace {

template <typename Row>
std::span<const uint8_t> steps_of(const Row& r) {
  // A span over the first count entries of the fixed 12-slot array, so "power" yields only 0 and
  // 7.
  return {r.steps.data(), r.count};
}

}  // namespace

// Pairs the program model's mode with its scale steps.
std::optional<std::pair<Mode, std::span<const uint8_t>>> mode_by_name(std::string_view name) {
  const auto mode = tonvel_ir::music::mode_by_name(name);
  if (!mode) return std::nullopt;
  return std::pair{*mode, mode_steps(*mode)};
}

std::span<const uint8_t> mode_steps(Mode mode) { return tonvel_ir::music::mode_facts(mode).scale(); }

std::optional<std::span<const uint8_t>> chord_intervals(std::string_view name) {
  for (const ChordRow& c : kChords) {
    // An exact, case-sensitive match in table order; the first matching row wins.
    if (c.name == name) return steps_of(c);
  }
  return std::nullopt;
}

}  // namespace tonvel_semantics::builtins
