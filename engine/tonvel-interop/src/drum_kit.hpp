#pragma once
// The drum engines as the interchange formats know them: the General MIDI
// percussion key each one plays on, and where its notes sit on a five-line
// percussion staff (read as in the treble clef, as MusicXML's display step
// and octave are). A track played by one of these is percussion: a MIDI
// file puts it on the drum channel, the score gives it a percussion clef,
// and MusicXML writes its notes unpitched. Every note of such a track is the
// same drum, whatever pitch the program gave it.

#include <cstdint>
#include <string_view>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_interop {

struct Drum {
  // The instrument's model.
  std::string_view model;
  // General MIDI percussion key (0-127).
  std::uint8_t key;
  // Staff position: step 0 C to 6 B, octave with middle C in 4.
  std::uint8_t display_step;
  std::int8_t display_octave;
  // MusicXML notehead; empty for the normal one.
  std::string_view notehead;
};

// Bass drum in the bottom space, snare in the third space, hi-hat with a
// cross head in the space above the staff: the common drum-set layout.
inline constexpr Drum kDrums[] = {
    {"kick", 36, 3, 4, ""},
    {"snare", 38, 0, 5, ""},
    {"hihat", 42, 4, 5, "x"},
};

// The drum of that model, or null (also for an empty model).
const Drum* drum_by_model(std::string_view model);

// The drum the track is played on, or null for a pitched or audio track.
const Drum* drum_of(const tonvel_ir::music::Track& track);

}  // namespace tonvel_interop
