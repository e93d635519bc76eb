#pragma once
// A Standard MIDI File as the reader hands it on: the file's tempo and metre
// events, and per track a name and its finished notes. Times are ticks; the
// division says how many make a quarter note. Tracks are never merged, so in
// a format 1 file every tick counts from the common start.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tonvel_interop::midi {

struct MidiNote {
  // Absolute tick of the note-on within its track.
  std::uint64_t start = 0;
  // Ticks from note-on to note-off, at least 1.
  std::uint64_t duration = 1;
  std::uint8_t key = 60;
  // Note-on velocity, 1 to 127.
  std::uint8_t velocity = 100;
  std::uint8_t channel = 0;

  bool operator==(const MidiNote&) const = default;
};

struct MidiTrack {
  // Empty when the track has no name event.
  std::string name;
  // Ascending by start, then key.
  std::vector<MidiNote> notes;

  bool operator==(const MidiTrack&) const = default;
};

struct MidiTempo {
  std::uint64_t tick = 0;
  // 1 to 16,777,215.
  std::uint32_t micros_per_quarter = 500000;

  bool operator==(const MidiTempo&) const = default;
};

struct MidiSignature {
  std::uint64_t tick = 0;
  // 1 to 255.
  std::uint8_t numerator = 4;
  // 1, 2, 4, 8, 16, 32 or 64.
  std::uint32_t denominator = 4;

  bool operator==(const MidiSignature&) const = default;
};

struct MidiFile {
  // 0 or 1.
  std::uint16_t format = 1;
  // Ticks per quarter note, 1 to 32767.
  std::uint16_t division = 480;
  // One per MTrk chunk read, in file order, empty ones included.
  std::vector<MidiTrack> tracks;
  // Ascending by tick, at most one per tick.
  std::vector<MidiTempo> tempos;
  std::vector<MidiSignature> signatures;
  // Format 1 only: the first name event of the first track.
  std::optional<std::string> title;

  bool operator==(const MidiFile&) const = default;
};

}  // namespace tonvel_interop::midi
