#pragma once
// A note message of a MIDI keyboard, read from one 32-bit Universal MIDI
// Packet word (MIDI 1.0 channel voice, message type 2). Everything else a
// keyboard sends (controllers, pitch bend, clock, system messages) is no
// event. The group nibble is ignored.

#include <cstdint>
#include <optional>

namespace tonvel_ui::models {

struct MidiVoiceEvent {
  enum class Kind : std::uint8_t { NoteOn, NoteOff };

  Kind kind = Kind::NoteOn;
  std::uint8_t key = 0;       // 0…127
  std::uint8_t velocity = 0;  // 1…127 for a note-on; 0 for a note-off
  std::uint8_t channel = 0;   // 0…15

  static std::optional<MidiVoiceEvent> decode(std::uint32_t ump_word);
  // The word for a MIDI 1.0 note message (status 8 or 9), group 0.
  static std::uint32_t ump_word(std::uint8_t status, std::uint8_t channel, std::uint8_t key, std::uint8_t velocity);

  bool operator==(const MidiVoiceEvent&) const = default;
};

}  // namespace tonvel_ui::models
