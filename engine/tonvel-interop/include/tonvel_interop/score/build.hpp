#pragma once
// Engraving a compiled program: the whole road from a Program to a Score.

#include "tonvel_interop/score/score.hpp"
#include "tonvel_ir/music/program.hpp"

namespace tonvel_interop::score {

// The key signature, the measures, one part per instrument track with its
// clef and voices, and the engraving pass over rests, accidentals, beams and
// stems. Never fails: what can only be written approximately is said in the
// score's warnings. Pure; keeps nothing between calls.
Score build_score(const tonvel_ir::music::Program& program);

}  // namespace tonvel_interop::score
