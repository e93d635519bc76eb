#pragma once
// MusicXML 4.0 (partwise) for other notation programs, printed from the
// engraved score: the writer makes no notation decision of its own, it picks
// one number of divisions per quarter note, turns exact durations into
// whole divisions and prints every part, measure, voice and note in a fixed
// layout. Never fails.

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

// Engraves the program and writes it.
MusicXmlExport program_to_musicxml(const tonvel_ir::music::Program& program);

std::string score_to_musicxml(const score::Score& score);

}  // namespace tonvel_interop::musicxml
