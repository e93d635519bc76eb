#pragma once
// The last pass of engraving, over the finished score: rests that start off
// the beat and run over the next beat are split at it, accidental signs are
// decided per measure across the voices of a part, eighths and shorter
// values within one beat are beamed, and every note and chord gets its stem.

#include "tonvel_interop/score/score.hpp"

namespace tonvel_interop::score {

void engrave(Score& score);

// The beat beams and rests are grouped by: a dotted quarter in compound
// eighth metres (6/8, 9/8, 12/8 …), else one 1/denominator note, a whole
// note below a denominator of 2.
Rational beat_of(const MeasureInfo& measure);

}  // namespace tonvel_interop::score
