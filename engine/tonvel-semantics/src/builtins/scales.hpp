#pragma once
// The scale modes and the chord qualities: one row per mode or quality with
// its name and its steps in semitones above the root.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "tonvel_ir/music/key.hpp"

namespace tonvel_semantics::builtins {

using tonvel_ir::music::Mode;

struct ModeRow {
  Mode mode;
  std::string_view name;  // the program model's name of the mode
  std::array<uint8_t, 12> steps;
  uint8_t count;
};

struct ChordRow {
  std::string_view name;
  std::array<uint8_t, 12> steps;
  uint8_t count;
};

inline constexpr std::array<ModeRow, 14> kModes = {{
    {Mode::Major, "major", {0, 2, 4, 5, 7, 9, 11}, 7},
    {Mode::Minor, "minor", {0, 2, 3, 5, 7, 8, 10}, 7},
    {Mode::Dorian, "dorian", {0, 2, 3, 5, 7, 9, 10}, 7},
    {Mode::Phrygian, "phrygian", {0, 1, 3, 5, 7, 8, 10}, 7},
    {Mode::Lydian, "lydian", {0, 2, 4, 6, 7, 9, 11}, 7},
    {Mode::Mixolydian, "mixolydian", {0, 2, 4, 5, 7, 9, 10}, 7},
    {Mode::Locrian, "locrian", {0, 1, 3, 5, 6, 8, 10}, 7},
    {Mode::HarmonicMinor, "harmonic_minor", {0, 2, 3, 5, 7, 8, 11}, 7},
    {Mode::MelodicMinor, "melodic_minor", {0, 2, 3, 5, 7, 9, 11}, 7},
    {Mode::PentatonicMajor, "pentatonic_major", {0, 2, 4, 7, 9}, 5},
    {Mode::PentatonicMinor, "pentatonic_minor", {0, 3, 5, 7, 10}, 5},
    {Mode::Blues, "blues", {0, 3, 5, 6, 7, 10}, 6},
    {Mode::WholeTone, "whole_tone", {0, 2, 4, 6, 8, 10}, 6},
    {Mode::Chromatic, "chromatic", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12},
}};

// Rows are looked up by the mode's value, so they follow the enum's order.
static_assert([] {
  for (size_t i = 0; i < kModes.size(); ++i) {
    if (static_cast<size_t>(kModes[i].mode) != i) return false;
  }
  return static_cast<size_t>(Mode::Chromatic) + 1 == kModes.size();
}());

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
