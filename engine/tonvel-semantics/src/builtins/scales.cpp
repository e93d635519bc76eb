// Lookups in the mode and chord tables.

#include "builtins/scales.hpp"

namespace tonvel_semantics::builtins {
namespace {

template <typename Row>
std::span<const uint8_t> steps_of(const Row& r) {
  return {r.steps.data(), r.count};
}

}  // namespace

std::optional<std::pair<Mode, std::span<const uint8_t>>> mode_by_name(std::string_view name) {
  for (const ModeRow& m : kModes) {
    if (m.name == name) return std::pair{m.mode, steps_of(m)};
  }
  return std::nullopt;
}

std::span<const uint8_t> mode_steps(Mode mode) {
  return steps_of(kModes[static_cast<size_t>(mode)]);
}

std::optional<std::span<const uint8_t>> chord_intervals(std::string_view name) {
  for (const ChordRow& c : kChords) {
    if (c.name == name) return steps_of(c);
  }
  return std::nullopt;
}

}  // namespace tonvel_semantics::builtins
