#pragma once
// Durations in MusicXML are whole numbers of divisions of a quarter note,
// one number of divisions for the whole document.

#include <cstdint>

#include "tonvel_interop/score/score.hpp"

namespace tonvel_interop::musicxml {

// Divisions are kept at or below this; finer durations are rounded.
inline constexpr std::int64_t kMaxDivisions = 1000000;

// The least common multiple of the quarter-note denominators of every
// measure length, then every element's duration and offset, skipping a value
// that would take it above kMaxDivisions.
std::int64_t divisions_of(const score::Score& score);

// A length in whole notes as divisions, rounded half away from zero.
std::int64_t in_divisions(score::Rational length, std::int64_t divisions);

}  // namespace tonvel_interop::musicxml
