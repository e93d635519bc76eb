#pragma once
// A read MIDI file turned into Tonvel source: the standard imports and one
// composition with the file's opening tempo and metre, one instrument per
// track that has notes, and the file's later tempo changes. Lengths are exact
// fractions of a whole note (no quantising); notes sharing start, length and
// velocity become chords, and overlapping notes of a track go to voices.

#include <string>
#include <string_view>
#include <vector>

#include "tonvel_interop/midi/midi_file.hpp"

namespace tonvel_interop::midi {

// The source text; every track plays `instrument`, inserted as written.
// Never fails: a tempo outside the language's [1, 1000] bpm, or a metre
// numerator outside 1-64, is clamped into that range, and the second form
// appends a warning saying so for each such value, in the text's order.
std::string midi_to_tonvel(const MidiFile& file, std::string_view instrument);
std::string midi_to_tonvel(const MidiFile& file, std::string_view instrument, std::vector<std::string>& warnings);

// `value` with three decimals (correctly rounded, exact ties to even), then
// without trailing zeros and point: 120.0 -> "120", 0.7874 -> "0.787",
// 93.75 -> "93.75".
std::string trim_float(double value);

}  // namespace tonvel_interop::midi
