#pragma once
// How the engines read a note's articulation: the accents that play a note
// harder, and the articulations that lengthen or shorten its attack.

#include "tonvel_ir/music/note.hpp"

namespace tonvel_instruments::engines::common {

using tonvel_ir::music::Articulation;

// Marcato or accent.
inline bool accented(Articulation articulation) {
  return articulation == Articulation::Marcato ||
         articulation == Articulation::Accent;
}

// The factor on a sustained note's attack time: `legato` for a legato note,
// `detached` for staccato, staccatissimo, marcato and accent, 1 otherwise.
inline float attack_scale(Articulation articulation, float legato, float detached) {
  switch (articulation) {
    case Articulation::Legato:
      return legato;
    case Articulation::Staccato:
    case Articulation::Staccatissimo:
    case Articulation::Marcato:
    case Articulation::Accent:
      return detached;
    default:
      return 1.0f;
  }
}

}  // namespace tonvel_instruments::engines::common
