/*
 * Looks up a mode's facts in kModes, either by the enum's value or by name.
 */
#include "tonvel_ir/music/modes.hpp"

#include "tonvel_base/fault.hpp"

namespace tonvel_ir::music {

const ModeFacts& mode_facts(Mode mode) {
  // Indexing by the enum value assumes that kModes lists modes in enum order.
  const auto i = static_cast<std::size_t>(mode);
  if (i >= kModes.size()) tonvel_base::internal_fault("unknown mode");
  return kModes[i];
}

// A linear, exact and case-sensitive match on names; the first match wins, and nullopt means no
// entry has that name.
std::optional<Mode> mode_by_name(std::string_view name) {
  for (const ModeFacts& m : kModes) {
    if (m.name == name) return m.mode;
  }
  return std::nullopt;
}

}  // namespace tonvel_ir::music
