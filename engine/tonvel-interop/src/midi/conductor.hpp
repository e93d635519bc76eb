#pragma once
// The conductor track of a written MIDI file: the title, the tempo (glides
// as steps), the metres, the key and the markers.

#include <vector>

#include "midi/events.hpp"
#include "tonvel_ir/music/program.hpp"

namespace tonvel_interop::midi {

// A glide is written as one Set Tempo event every sixteenth of a whole note.
inline constexpr std::int64_t kRampStepsPerWhole = 16;

std::vector<Ev> conductor_events(const tonvel_ir::music::Program& program);

}  // namespace tonvel_interop::midi
