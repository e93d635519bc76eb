#pragma once
// The instrument lab's audition keyboard: two octaves of drawn keys played
// with the pointer, and one octave (C to the next C) on the computer keys
// A W S E D F T G Y H U J K. Its layout, hit test, key map and picture; the
// notes themselves go to the lab, which knows which of them sound.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tonvel_design/core/display_list.hpp"

namespace tonvel_ui::core {

class AuditionKeyboard {
 public:
  AuditionKeyboard() = delete;

  static constexpr int kWhiteKeys = 14;
  // The octave of the lowest C shown, as the composer sets it.
  static constexpr int kOctaveMin = 0;
  static constexpr int kOctaveMax = 7;
  static constexpr int kOctaveDefault = 4;
  // The live velocity slider's range.
  static constexpr double kVelocityMin = 0.05;
  static constexpr double kVelocityMax = 1.0;
  // Black keys are as wide as this fraction of a white key and this tall
  // a fraction of the keyboard.
  static constexpr double kBlackWidth = 0.6;
  static constexpr double kBlackHeight = 0.6;

  // Semitones of the white keys of an octave.
  static constexpr std::array<int, 7> kWhites = {0, 2, 4, 5, 7, 9, 11};
  // The black keys of an octave: semitone, and the white key on whose right
  // edge it is centred.
  struct BlackKey {
    int semitone;
    int white;
  };
  static constexpr std::array<BlackKey, 5> kBlacks = {{{1, 0}, {3, 1}, {6, 3}, {8, 4}, {10, 5}}};

  // The MIDI note of the octave's C: 60 for octave 4.
  static std::int64_t base_note(int octave) { return (static_cast<std::int64_t>(octave) + 1) * 12; }

  // The semitone a computer key plays, by the first character of its text
  // lower-cased (so Shift+A plays as "a"); none for any other key, which
  // then goes on to the window's shortcuts.
  static std::optional<int> key_semitone(std::string_view key_text);

  // The note under a point of a keyboard of width × height: black keys
  // first in the upper 60 %, within 0.3 of a white key's width of their
  // centre; else the white key beneath, a point beyond either end playing
  // the end key.
  static std::int64_t hit_test(double x, double y, double width, double height, int octave);

  // The keys, lit where `lit` holds their note, the C labels and, while
  // focused, the focus ring.
  static tonvel_design::core::DisplayList display(int octave, std::span<const std::int64_t> lit, bool focused,
                                                  double width, double height,
                                                  tonvel_design::core::Appearance appearance);

  // "octave 4; keys A W S E D F T G Y H U J K play C to C".
  static std::string accessible_value(int octave);
};

}  // namespace tonvel_ui::core
