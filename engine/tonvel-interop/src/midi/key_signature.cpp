#include "midi/key_signature.hpp"

#include <cstddef>

namespace tonvel_interop::midi {
namespace {

using tonvel_ir::music::Mode;

struct ModeRow {
  Mode mode;
  // Semitones from the tonic up to the relative major's tonic.
  std::uint8_t shift;
  bool minor;
};

constexpr ModeRow kModes[] = {
    {Mode::Major, 0, false},          {Mode::Minor, 3, true},
    {Mode::Dorian, 10, false},        {Mode::Phrygian, 8, false},
    {Mode::Lydian, 7, false},         {Mode::Mixolydian, 5, false},
    {Mode::Locrian, 1, false},        {Mode::HarmonicMinor, 3, true},
    {Mode::MelodicMinor, 3, true},    {Mode::PentatonicMajor, 0, false},
    {Mode::PentatonicMinor, 3, true}, {Mode::Blues, 3, true},
    {Mode::WholeTone, 0, false},      {Mode::Chromatic, 0, false},
};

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
  std::uint8_t shift = 0;
  bool minor = false;
  for (const ModeRow& row : kModes) {
    if (row.mode == key.mode) {
      shift = row.shift;
      minor = row.minor;
    }
  }
  const SpellingRow& spelling = kSpellings[(key.tonic + shift) % 12];
  const std::int8_t accidentals = key.tonic_accidental > 0   ? spelling.sharp
                                  : key.tonic_accidental < 0 ? spelling.flat
                                                             : spelling.natural;
  return KeySignature{accidentals, static_cast<std::uint8_t>(minor ? 1 : 0)};
}

}  // namespace tonvel_interop::midi
