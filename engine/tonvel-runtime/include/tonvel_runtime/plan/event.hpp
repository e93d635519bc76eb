#pragma once
// A note-on, note-off or pitch bend at a sample position, addressed to one
// instrument node: everything the renderer hands the instrument, computed
// at preparation.

#include <cstdint>

#include "tonvel_ir/music/note.hpp"

namespace tonvel_runtime::plan {

// The order of events at one sample: offs before ons before bends, so a
// note that ends where the next one starts frees its voice first.
enum class EventKind : std::uint8_t { NoteOff = 0, NoteOn = 1, Bend = 2 };

struct ScheduledEvent {
  std::uint64_t time = 0;
  // Note-on only: the note's end sample.
  std::uint64_t end = 0;
  std::uint64_t note_id = 0;
  // MIDI pitch of a note-on; semitones of a bend.
  float value = 0.0f;
  // Note-on only: tuned frequency in Hz.
  float frequency = 0.0f;
  // Note-on only: 0 to 1.
  float velocity = 0.0f;
  // Index of the instrument node in the prepared node list.
  std::uint32_t node = 0;
  EventKind kind = EventKind::NoteOff;
  // Note-on only: the note's articulation.
  tonvel_ir::music::Articulation articulation = tonvel_ir::music::Articulation::Normal;
};

}  // namespace tonvel_runtime::plan
