#pragma once
// A compiled program written as a Standard MIDI File: format 1, 960 ticks per
// quarter note, a conductor track (title, tempo with glides as steps, metres,
// key, markers), then one track per instrument track. Never fails: what the
// format cannot carry is held at its limits or reported as a warning.

#include <cstdint>
#include <string>
#include <vector>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_interop::midi {

struct MidiOutput {
  std::vector<std::uint8_t> bytes;
  // Per track "<track name>: …", then the audio-track warning; maybe empty.
  std::vector<std::string> warnings;
};

MidiOutput program_to_midi(const tonvel_ir::music::Program& program);

}  // namespace tonvel_interop::midi
