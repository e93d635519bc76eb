#pragma once
// MusicXML 4.0 (partwise) for other notation programs, printed from the
// engraved score: the writer makes no notation decision of its own, it picks
// one number of divisions per quarter note, turns exact durations into
// whole divisions and prints every part, measure, voice and note in a fixed
// layout. Never fails.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tonvel_interop/score/score.hpp"
#include "tonvel_ir/music/program.hpp"

namespace tonvel_interop::musicxml {

struct MusicXmlExport {
  // UTF-8, every line ending in a line feed.
  std::string text;
  // The score's warnings: what the engraving wrote only approximately.
  std::vector<std::string> warnings;
};

// What plays a part, for the part list's instrument entries: importers take
// the instrument and its MIDI channel from there, and a drum part's notes
// are written unpitched at the drum's place on the staff.
struct PartInstrument {
  // The instrument's name in the source, else the part's name.
  std::string name;
  // 0-15, the channel the MIDI file gives the same track.
  std::uint8_t midi_channel = 0;
  // The drum engine's model ("kick", "snare", "hihat"); empty when pitched.
  std::string drum;
};

// Engraves the program and writes it, with each part's instrument.
MusicXmlExport program_to_musicxml(const tonvel_ir::music::Program& program);

// `instruments` holds one entry per part, in part order; without it (or
// when it does not fit the parts) every part is pitched, named by the part
// and given channels in turn.
std::string score_to_musicxml(const score::Score& score, std::span<const PartInstrument> instruments = {});

}  // namespace tonvel_interop::musicxml
