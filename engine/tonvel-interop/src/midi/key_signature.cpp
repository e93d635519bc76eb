#include "midi/key_signature.hpp"

#include <cstddef>

namespace tonvel_interop::midi {
namespace {

// By the relative major's pitch class: the accidentals when the tonic is
// written natural, sharp or flat. Enharmonic majors (D flat or C sharp, G
// flat or F sharp, B or C flat) follow the tonic's spelling.
struct SpellingRow {
  std::int8_t natural, sharp, flat;
};

constexpr SpellingRow kSpellings[12] = {
    {0, 0, 0},   {-5, 7, -5}, {2, 2, 2},    {-3, -3, -3}, {4, 4, 4},   {-1, -1, -1},
    {6, 6, -6},  {1, 1, 1},   {-4, -4, -4}, {3, 3, 3},    {-2, -2, -2}, {5, 5, -7},
};

}  // namespace

KeySignature key_signature(const tonvel_ir::music::Key& key) {
  const tonvel_ir::music::ModeFacts& mode = tonvel_ir::music::mode_facts(key.mode);
  const SpellingRow& spelling = kSpellings[(key.tonic + mode.relative_major) % 12];
  const std::int8_t accidentals = key.tonic_accidental > 0   ? spelling.sharp
                                  : key.tonic_accidental < 0 ? spelling.flat
                                                             : spelling.natural;
  return KeySignature{accidentals, static_cast<std::uint8_t>(mode.minor ? 1 : 0)};
}

}  // namespace tonvel_interop::midi
