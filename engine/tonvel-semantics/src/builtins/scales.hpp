#pragma once
// The scale modes (the program model's table) and the chord qualities: one
// row per quality with its name and its steps in semitones above the root.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "tonvel_ir/music/modes.hpp"

namespace tonvel_semantics::builtins {

using tonvel_ir::music::kModes;
using tonvel_ir::music::Mode;

struct ChordRow {
  std::string_view name;
  std::array<uint8_t, 12> steps;
  uint8_t count;
};

// The chord table: major and minor, then the documented qualities.
inline constexpr std::array<ChordRow, 17> kChords = {{
    {"major", {0, 4, 7}, 3},
    {"minor", {0, 3, 7}, 3},
    {"maj", {0, 4, 7}, 3},
    {"min", {0, 3, 7}, 3},
    {"dim", {0, 3, 6}, 3},
    {"aug", {0, 4, 8}, 3},
    {"maj7", {0, 4, 7, 11}, 4},
    {"min7", {0, 3, 7, 10}, 4},
    {"dom7", {0, 4, 7, 10}, 4},
    {"dim7", {0, 3, 6, 9}, 4},
    {"min7b5", {0, 3, 6, 10}, 4},
    {"sus2", {0, 2, 7}, 3},
    {"sus4", {0, 5, 7}, 3},
    {"add9", {0, 4, 7, 14}, 4},
    {"maj9", {0, 4, 7, 11, 14}, 5},
    {"min9", {0, 3, 7, 10, 14}, 5},
    {"power", {0, 7}, 2},
}};

// The mode of that name and its steps.
std::optional<std::pair<Mode, std::span<const uint8_t>>> mode_by_name(std::string_view name);
// The steps of a mode.
std::span<const uint8_t> mode_steps(Mode mode);
// The intervals of a chord quality of the chord table.
std::optional<std::span<const uint8_t>> chord_intervals(std::string_view name);

}  // namespace tonvel_semantics::builtins
