#pragma once
// Reading one MTrk chunk body into a track of finished notes, collecting the
// tempo, metre and title events into the file on the way.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "midi/open_notes.hpp"
#include "tonvel_interop/midi/midi_file.hpp"

namespace tonvel_interop::midi {

// What the tracks of one file share while they are read.
struct FileState {
  explicit FileState(MidiFile& f) : file(f) {}

  MidiFile& file;
  // Notes closed by a note-off so far, against kMaxNotes.
  std::uint64_t counted_notes = 0;
  // Buffers reused from track to track.
  OpenNotes open;
  std::vector<OpenNote> left_open;
};

// Reads a chunk body and appends its track to state.file.tracks. Returns
// the failure text, or nothing.
[[nodiscard]] std::optional<std::string> read_track(std::span<const std::uint8_t> body, FileState& state);

}  // namespace tonvel_interop::midi
