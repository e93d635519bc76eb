#pragma once
// The chords of one track as the score sees them: notes of one program voice
// that start together and last equally long, in time order.

#include <cstdint>
#include <vector>

#include "tonvel_interop/score/score.hpp"
#include "tonvel_ir/music/program.hpp"

namespace tonvel_interop::score {

struct ChordEvent {
  // (sounding pitch, note id) in the order the notes were sorted.
  struct Head {
    double pitch = 60.0;
    std::uint64_t note_id = 0;
  };
  std::vector<Head> heads;
  // Notated (before swing and humanising).
  Rational start;
  Rational duration;
  // Of the chord's first note.
  std::uint32_t voice = 0;
  tonvel_ir::diag::Span span;
  tonvel_ir::music::Articulation articulation = tonvel_ir::music::Articulation::Normal;
};

// The track's notes with a positive notated length, sorted stably by program
// voice, notated start, notated length and pitch, grouped into chords, and
// the chords then ordered by start and program voice. Velocities and ties
// the program made are not part of the notation.
std::vector<ChordEvent> chord_events(const tonvel_ir::music::Track& track);

}  // namespace tonvel_interop::score
