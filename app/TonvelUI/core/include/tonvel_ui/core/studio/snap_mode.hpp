#pragma once
// The grids a composer can choose for note editing in the studio. The raw
// value is what the "studioSnap" setting stores; the title is what the snap
// picker shows. One row per mode, in the order the picker lists them.

#include <array>
#include <optional>
#include <string_view>

namespace tonvel_ui::core {

enum class SnapMode { off, bar, beat, half, quarter, triplet };

struct SnapModeRow {
  SnapMode mode;
  std::string_view raw;
  std::string_view title;
  // Grid lines per beat; 0 for `off` (no grid) and `bar` (bar starts only).
  int subdivisions;
};

inline constexpr std::array<SnapModeRow, 6> kSnapModes{{
    {SnapMode::off, "off", "Off", 0},
    {SnapMode::bar, "bar", "Bar", 0},
    {SnapMode::beat, "beat", "Beat", 1},
    {SnapMode::half, "half", "1/2 beat", 2},
    {SnapMode::quarter, "quarter", "1/4 beat", 4},
    {SnapMode::triplet, "triplet", "1/3 beat", 3},
}};

// The mode the user picks when nothing (or something unknown) is stored.
inline constexpr SnapMode kDefaultSnapMode = SnapMode::quarter;

const SnapModeRow& snap_mode_row(SnapMode mode);
inline std::string_view raw_value(SnapMode mode) { return snap_mode_row(mode).raw; }
inline std::string_view title(SnapMode mode) { return snap_mode_row(mode).title; }

// Exactly one of the six raw values (case matters); none for anything else,
// titles included.
std::optional<SnapMode> snap_mode_from_raw(std::string_view raw);

}  // namespace tonvel_ui::core
