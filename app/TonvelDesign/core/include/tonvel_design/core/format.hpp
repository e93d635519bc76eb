#pragma once
// The one way the studio writes the numbers it shows: levels, times,
// frequencies, note names, byte counts and durations. Texts never depend on
// the process locale (the decimal separator is always a full stop) and are
// not translated. All functions are pure.

#include <cstdint>
#include <string>

namespace tonvel_design::core::format {

// 20·log10(amplitude) for a positive amplitude; minus infinity otherwise
// (zero, negative or NaN).
double linear_to_db(double amplitude);

// "+3.2 dB", "-0.0 dB"; "-∞ dB" for a non-finite level or one at or below
// the floor. The sign is always shown.
std::string db(double level, double floor, int digits);

// "1:15.250": minutes, then seconds to the millisecond. Negative values
// show 0; a non-finite value gives "–:––".
std::string time(double seconds);

// "440.0 Hz", "1.000 kHz", "12.35 kHz"; the band is chosen before rounding.
std::string hertz(double hz);

// "C4", "A4 +12¢"; "–" for a non-finite number. 60 is middle C.
std::string note_name(double midi);

// Fractional MIDI note number of a frequency for a tuning (the frequency of
// note 69). No guard: 0 Hz gives minus infinity.
double midi_from_hz(double hz, double tuning);

// "512 bytes", "1 KB", "1.5 MB": powers of 1024, one decimal, ".0" dropped.
std::string bytes(std::int64_t count);

// "250 µs" below 1000 µs, else "1.5 ms".
std::string micros(double us);

}  // namespace tonvel_design::core::format
