#include "tonvel_ui/core/studio/snap_mode.hpp"

#include <cstddef>

namespace tonvel_ui::core {

namespace {
// The table is indexed by the enumeration; this keeps the two in step.
constexpr bool snap_rows_in_order() {
  for (std::size_t i = 0; i < kSnapModes.size(); ++i)
    if (static_cast<std::size_t>(kSnapModes[i].mode) != i) return false;
  return true;
}
static_assert(snap_rows_in_order());
}  // namespace

const SnapModeRow& snap_mode_row(SnapMode mode) { return kSnapModes[static_cast<std::size_t>(mode)]; }

std::optional<SnapMode> snap_mode_from_raw(std::string_view raw) {
  for (const SnapModeRow& row : kSnapModes)
    if (row.raw == raw) return row.mode;
  return std::nullopt;
}

}  // namespace tonvel_ui::core
