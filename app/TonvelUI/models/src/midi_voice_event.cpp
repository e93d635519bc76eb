/*
 * Converts between 32-bit Universal MIDI Packet words of message type 2, MIDI 1.0 channel voice,
 * and note events; any other type or status decodes to nothing.
 */
#include "tonvel_ui/models/midi_voice_event.hpp"

namespace tonvel_ui::models {
namespace {

constexpr std::uint32_t kChannelVoice1 = 2;
constexpr std::uint32_t kNoteOff = 8;
constexpr std::uint32_t kNoteOn = 9;

}  // namespace

std::optional<MidiVoiceEvent> MidiVoiceEvent::decode(std::uint32_t w) {
  // The top 4 bits hold the message type.
  if ((w >> 28) != kChannelVoice1) return std::nullopt;
  const std::uint32_t status = (w >> 20) & 0xF;
  const auto channel = static_cast<std::uint8_t>((w >> 16) & 0xF);
  const auto key = static_cast<std::uint8_t>((w >> 8) & 0x7F);
  const auto velocity = static_cast<std::uint8_t>(w & 0x7F);
  // A note-on with velocity 0 counts as a note-off; 0x20903C40 decodes as a note-on, channel 0,
  // key 60, velocity 64.
  if (status == kNoteOff || (status == kNoteOn && velocity == 0)) return MidiVoiceEvent{Kind::NoteOff, key, 0, channel};
  if (status == kNoteOn) return MidiVoiceEvent{Kind::NoteOn, key, velocity, channel};
  return std::nullopt;
}

std::uint32_t MidiVoiceEvent::ump_word(std::uint8_t status, std::uint8_t channel, std::uint8_t key,
                                       std::uint8_t velocity) {
  // Masks keep out-of-range inputs from spilling into other fields: key 200 becomes 72.
  return (kChannelVoice1 << 28) | ((std::uint32_t{status} & 0xF) << 20) | ((std::uint32_t{channel} & 0xF) << 16) |
         ((std::uint32_t{key} & 0x7F) << 8) | (std::uint32_t{velocity} & 0x7F);
}

}  // namespace tonvel_ui::models
