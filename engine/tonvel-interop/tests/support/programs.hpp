#pragma once
// Hand-built programs for the engraving tests: what a composition cannot
// easily say (a shortened measure, a negative start, a fifth voice, a
// microtonal pitch) written straight into the program record.

#include <cstdint>
#include <string>
#include <vector>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_interop::testing {

using tonvel_ir::music::NoteEvent;
using tonvel_ir::music::Program;
using tonvel_ir::music::Track;
using tonvel_ir::time::Rational;

// num/den, normalised.
inline Rational R(std::int64_t num, std::int64_t den) { return Rational::make(num, den).value(); }

// A note as written and played at `start` for `duration` whole notes.
inline NoteEvent note(Rational start, Rational duration, double pitch, std::uint32_t voice = 0,
                      std::uint64_t id = 0) {
  NoteEvent n;
  n.id = id;
  n.start = n.notated_start = start;
  n.duration = n.notated_duration = duration;
  n.pitch = pitch;
  n.voice = voice;
  return n;
}

// An instrument track named `name` (a piano) holding `notes`, numbering the
// notes' ids from 1 in order.
inline Track track(std::string name, std::vector<NoteEvent> notes) {
  Track t;
  t.name = std::move(name);
  t.instrument = tonvel_ir::music::InstrumentSpec{"GrandPiano", "piano", {}, std::nullopt};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (notes[i].id == 0) notes[i].id = i + 1;
  }
  t.notes = std::move(notes);
  return t;
}

// The empty program (120 bpm, 4/4) with the tracks, ids by position, and its
// end computed.
inline Program program(std::vector<Track> tracks) {
  Program p = Program::empty("t");
  for (std::size_t i = 0; i < tracks.size(); ++i) tracks[i].id = static_cast<std::uint32_t>(i);
  p.tracks = std::move(tracks);
  p.refresh_stats();
  return p;
}

}  // namespace tonvel_interop::testing
