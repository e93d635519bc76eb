#pragma once
// The meta event types of a Standard MIDI File that the reader or the
// writer handle; other types are skipped when read.

#include <cstdint>

namespace tonvel_interop::midi::meta_type {

inline constexpr std::uint8_t kTrackName = 0x03;
inline constexpr std::uint8_t kMarker = 0x06;
inline constexpr std::uint8_t kEndOfTrack = 0x2F;
// Three bytes: microseconds per quarter note.
inline constexpr std::uint8_t kTempo = 0x51;
// Numerator, denominator as a power of two, clocks per click, 32nds per quarter.
inline constexpr std::uint8_t kTimeSignature = 0x58;
// Sharps or flats (signed), then 1 for minor.
inline constexpr std::uint8_t kKeySignature = 0x59;

}  // namespace tonvel_interop::midi::meta_type
