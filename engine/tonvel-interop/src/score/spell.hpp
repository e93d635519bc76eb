#pragma once
// Spelling a written pitch in the key signature: which letter and alteration
// a MIDI number is written with, and the key signature of a program's key.

#include <cstdint>
#include <optional>

#include "tonvel_ir/music/key.hpp"

namespace tonvel_interop::score {

struct SpelledPitch {
  // Semitones; keeps the microtonal fraction of the pitch.
  double alter = 0.0;
  // 0 C … 6 B.
  std::uint8_t step = 0;
  // Middle C is in octave 4.
  std::int8_t octave = 4;

  bool operator==(const SpelledPitch&) const = default;
};

// Flat-side keys use flats, the others sharps; the far keys write E sharp,
// B sharp, C flat and F flat; minor keys write their leading tone and raised
// sixth on the letters below the tonic.
SpelledPitch spell_in_key(std::int8_t fifths, bool minor, double written_pitch);

struct KeySignature {
  std::int8_t fifths = 0;
  bool minor = false;

  bool operator==(const KeySignature&) const = default;
};

// The signature of the relative major of the key, on the flat or the sharp
// side as the tonic is written; C major without a key.
KeySignature key_signature(const std::optional<tonvel_ir::music::Key>& key);

}  // namespace tonvel_interop::score
