#pragma once
// A read MIDI file turned into Tonvel source: the standard imports and one
// composition with the file's opening tempo and metre, one instrument per
// track that has notes, and the file's later tempo changes. Lengths are exact
// fractions of a whole note (no quantising); notes sharing start, length and
// velocity become chords, and overlapping notes of a track go to voices.

#include <string>
#include <string_view>

#include "tonvel_interop/midi/midi_file.hpp"

namespace tonvel_interop::midi {

// The source text; every track plays `instrument`, inserted as written.
// Never fails.
std::string midi_to_tonvel(const MidiFile& file, std::string_view instrument);

// `value` with three decimals (correctly rounded, exact ties to even), then
// without trailing zeros and point: 120.0 -> "120", 0.7874 -> "0.787",
// 93.75 -> "93.75".
std::string trim_float(double value);

}  // namespace tonvel_interop::midi
