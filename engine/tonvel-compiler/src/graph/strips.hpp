#pragma once
// Which strips of a program get nodes in the mixing graph.

#include <vector>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_compiler::graph {

struct StripChoice {
  // One flag per track and per bus, by index.
  std::vector<bool> tracks;
  std::vector<bool> buses;
};

// Included tracks: all, or with `apply_mute_solo` the unmuted ones (only the
// soloed among them when any track is soloed). Used buses: those an included
// track sends or outputs to, then whatever those buses reach in turn (with
// `apply_mute_solo` muted buses pass nothing on and are left out themselves).
// A bus nothing reaches is unused and gets no nodes. Needs valid bus indices.
StripChoice choose_strips(const tonvel_ir::music::Program& program, bool apply_mute_solo);

}  // namespace tonvel_compiler::graph
