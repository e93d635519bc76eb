#pragma once
// The scale modes a key may name: one row per mode with everything the
// language, the documents, the key signatures and the score need of it. A new
// mode is one enumerator and one row here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tonvel_ir::music {

enum class Mode : std::uint8_t {
  Major,
  Minor,
  Dorian,
  Phrygian,
  Lydian,
  Mixolydian,
  Locrian,
  HarmonicMinor,
  MelodicMinor,
  PentatonicMajor,
  PentatonicMinor,
  Blues,
  WholeTone,
  Chromatic,
};

struct ModeFacts {
  Mode mode;
  // The name the language and the program document use.
  std::string_view name;
  // The name the timeline shows after the tonic ("C harmonic minor").
  std::string_view display_name;
  // Semitones above the tonic, `count` of them.
  std::array<std::uint8_t, 12> steps;
  std::uint8_t count;
  // Semitones from the tonic up to the tonic of the major key sharing its
  // signature.
  std::uint8_t relative_major;
  // Written as a minor key in key signatures.
  bool minor;

  std::span<const std::uint8_t> scale() const { return {steps.data(), count}; }
};

inline constexpr std::array<ModeFacts, 14> kModes = {{
    {Mode::Major, "major", "major", {0, 2, 4, 5, 7, 9, 11}, 7, 0, false},
    {Mode::Minor, "minor", "minor", {0, 2, 3, 5, 7, 8, 10}, 7, 3, true},
    {Mode::Dorian, "dorian", "dorian", {0, 2, 3, 5, 7, 9, 10}, 7, 10, false},
    {Mode::Phrygian, "phrygian", "phrygian", {0, 1, 3, 5, 7, 8, 10}, 7, 8, false},
    {Mode::Lydian, "lydian", "lydian", {0, 2, 4, 6, 7, 9, 11}, 7, 7, false},
    {Mode::Mixolydian, "mixolydian", "mixolydian", {0, 2, 4, 5, 7, 9, 10}, 7, 5, false},
    {Mode::Locrian, "locrian", "locrian", {0, 1, 3, 5, 6, 8, 10}, 7, 1, false},
    {Mode::HarmonicMinor, "harmonic_minor", "harmonic minor", {0, 2, 3, 5, 7, 8, 11}, 7, 3, true},
    {Mode::MelodicMinor, "melodic_minor", "melodic minor", {0, 2, 3, 5, 7, 9, 11}, 7, 3, true},
    {Mode::PentatonicMajor, "pentatonic_major", "major pentatonic", {0, 2, 4, 7, 9}, 5, 0, false},
    {Mode::PentatonicMinor, "pentatonic_minor", "minor pentatonic", {0, 3, 5, 7, 10}, 5, 3, true},
    {Mode::Blues, "blues", "blues", {0, 3, 5, 6, 7, 10}, 6, 3, true},
    {Mode::WholeTone, "whole_tone", "whole tone", {0, 2, 4, 6, 8, 10}, 6, 0, false},
    {Mode::Chromatic, "chromatic", "chromatic", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12, 0, false},
}};

// Rows are found by the mode's value, so they follow the enum's order.
static_assert([] {
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    if (static_cast<std::size_t>(kModes[i].mode) != i) return false;
  }
  return static_cast<std::size_t>(Mode::Chromatic) + 1 == kModes.size();
}());

// The row of a mode; an internal fault for a value outside the enum.
const ModeFacts& mode_facts(Mode mode);

// "major", "minor", … "chromatic".
inline std::string_view mode_name(Mode mode) { return mode_facts(mode).name; }

// The mode of that language name.
std::optional<Mode> mode_by_name(std::string_view name);

}  // namespace tonvel_ir::music
