#pragma once
// How the engines read a note's articulation: the accents that play a note
// harder, and the articulations that lengthen or shorten its attack.

#include <cstdint>

#include "tonvel_instruments/instrument.hpp"

namespace tonvel_instruments::engines::common {

// Marcato or accent.
inline bool accented(uint8_t articulation) {
  return articulation == instrument::kArticulationMarcato ||
         articulation == instrument::kArticulationAccent;
}

// The factor on a sustained note's attack time: `legato` for a legato note,
// `detached` for staccato, staccatissimo, marcato and accent, 1 otherwise.
inline float attack_scale(uint8_t articulation, float legato, float detached) {
  switch (articulation) {
    case instrument::kArticulationLegato:
      return legato;
    case instrument::kArticulationStaccato:
    case instrument::kArticulationStaccatissimo:
    case instrument::kArticulationMarcato:
    case instrument::kArticulationAccent:
      return detached;
    default:
      return 1.0f;
  }
}

}  // namespace tonvel_instruments::engines::common
