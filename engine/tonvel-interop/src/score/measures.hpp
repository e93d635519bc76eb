#pragma once
// The measures of a score: bars of the time signature in force, a bar cut
// short where a metre change falls inside it, the tempo marks of each bar,
// until the score's length is covered.

#include <vector>

#include "tonvel_interop/score/score.hpp"
#include "tonvel_ir/music/program.hpp"

namespace tonvel_interop::score {

// A score never has more measures than this: it bounds the work and the
// document of a program with an absurd length or a zero-length bar.
inline constexpr std::size_t kMaxMeasures = 100000;

// The latest notated end over all notes of all tracks (audio tracks
// included), or the program's end when that is later.
Rational score_length(const tonvel_ir::music::Program& program);

// At least one measure, also for an empty program.
std::vector<MeasureInfo> build_measures(const tonvel_ir::music::Program& program, Rational length);

}  // namespace tonvel_interop::score
