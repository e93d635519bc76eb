#pragma once
// The key a composition declares.

#include <cstdint>

#include "tonvel_ir/music/modes.hpp"

namespace tonvel_ir::music {

struct Key {
  // Pitch class of the tonic, 0 = C to 11 = B: (letter step + accidental)
  // mod 12.
  std::uint8_t tonic = 0;
  // The accidental written on the tonic in semitones: flats negative.
  std::int8_t tonic_accidental = 0;
  // The tonic's letter, 0 = C … 6 = B; with the accidental it spells the
  // key as written (D flat and C sharp share a tonic).
  std::uint8_t tonic_letter = 0;
  Mode mode = Mode::Major;

  bool operator==(const Key&) const = default;
};

}  // namespace tonvel_ir::music
