#pragma once
// The Key Signature event of a program's key.

#include <cstdint>

#include "tonvel_ir/music/key.hpp"

namespace tonvel_interop::midi {

struct KeySignature {
  // Sharps (positive) or flats (negative), -7 to 7.
  std::int8_t accidentals = 0;
  // 1 for the minor-type modes, else 0.
  std::uint8_t minor = 0;
};

// The signature of the mode's relative major, spelled with sharps or flats
// as the tonic's own accidental suggests.
KeySignature key_signature(const tonvel_ir::music::Key& key);

}  // namespace tonvel_interop::midi
