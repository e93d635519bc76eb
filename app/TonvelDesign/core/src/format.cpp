/*
 * Formats audio readouts as display text: decibel levels, clock times, frequencies, note names
 * with cents, byte counts and microseconds. Each function takes one raw number and returns the
 * string. Non-finite input becomes a dash placeholder or the silence text rather than a number.
 * Where rounding could carry into the next field or unit, as in times and byte sizes, the code
 * rounds once in integers and then splits the result.
 */
#include "tonvel_design/core/format.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_design::core::format {
namespace {

using tonvel_base::saturating_cast;

// Shown for any level that is not finite or sits at or below the floor passed to db.
constexpr std::string_view kSilence = "-\u221E dB";
constexpr std::array<std::string_view, 12> kNoteNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                      "F#", "G",  "G#", "A",  "A#", "B"};

// Left-pads the decimal digits of v with zeros to at least width characters; longer numbers are
// returned whole. Callers here pass only non-negative values.
std::string padded(std::int64_t v, int width) {
  std::string digits = std::to_string(v);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

double linear_to_db(double amplitude) {
  // 0.5 gives about -6.02 dB. Zero, negatives and NaN all fail the test and give negative
  // infinity, which db then shows as silence.
  if (amplitude > 0) return 20.0 * std::log10(amplitude);
  return -std::numeric_limits<double>::infinity();
}

std::string db(double level, double floor, int digits) {
  // A level equal to the floor counts as silence, so with a floor of -120 a level of exactly -120
  // shows the silence text. Negative digit counts are treated as 0.
  if (!std::isfinite(level) || level <= floor) return std::string(kSilence);
  // The sign is forced, so positive levels carry a plus.
  return tonvel_base::fixed_number_text(level, digits < 0 ? 0 : digits, true) + " dB";
}

std::string time(double seconds) {
  if (!std::isfinite(seconds)) return "\u2013:\u2013\u2013";
  // Negative times show as 0:00.000.
  if (seconds < 0) seconds = 0;
  // Rounded to whole milliseconds before splitting, so 59.9996 s carries into
  // the next minute ("1:00.000") instead of showing "0:60.000".
  const auto ms = saturating_cast<std::int64_t>(std::round(seconds * 1000.0));
  // Example: 125.4567 s rounds to 125457 ms, giving 2 minutes and a remainder of 5457 ms, so the
  // text is "2:05.457". Minutes are not wrapped into hours.
  const std::int64_t minutes = ms / 60000;
  const std::int64_t rest = ms % 60000;
  return std::to_string(minutes) + ":" + padded(rest / 1000, 2) + "." + padded(rest % 1000, 3);
}

std::string hertz(double hz) {
  if (!std::isfinite(hz)) return "\u2013 Hz";
  // Above 10 kHz there are two decimals (12345 Hz shows as kHz with two decimals), from 1 kHz
  // three (1500 Hz as "1.500 kHz"), and below that one decimal in Hz. Negative values take the Hz
  // branch.
  if (hz >= 10000) return tonvel_base::fixed_number_text(hz / 1000, 2) + " kHz";
  if (hz >= 1000) return tonvel_base::fixed_number_text(hz / 1000, 3) + " kHz";
  return tonvel_base::fixed_number_text(hz, 1) + " Hz";
}

// Example: 60.3 rounds to note 60, pitch class 0 and octave 60 / 12 - 1 = 4, and 0.3 is left as 30
// cents, giving "C4 +30¢". 60.5 rounds away from zero to 61, leaving -50 cents: "C#4 -50¢". Cents
// therefore stay within -50 to +50.
std::string note_name(double midi) {
  if (!std::isfinite(midi)) return "\u2013";
  const double rounded = std::round(midi);
  const auto note = saturating_cast<std::int64_t>(rounded);
  // C++ % keeps the sign of the dividend: -1 % 12 is -1, which the next line turns into 11 (B).
  std::int64_t pitch_class = note % 12;
  if (pitch_class < 0) pitch_class += 12;
  // Floor division: C++ truncates, but note -1 belongs to octave -2.
  const std::int64_t octave = (note - pitch_class) / 12 - 1;
  std::string text = std::string(kNoteNames[static_cast<std::size_t>(pitch_class)]) +
                     std::to_string(octave);
  const auto cents = saturating_cast<std::int64_t>(std::round((midi - rounded) * 100.0));
  // A negative count brings its own minus, so only a space is added before it; zero cents print
  // nothing.
  if (cents != 0) text += (cents > 0 ? " +" : " ") + std::to_string(cents) + "\u00A2";
  return text;
}

// With tuning 440, 440 Hz gives 69 and 880 Hz gives 81. Zero Hz gives negative infinity and
// negative Hz gives NaN, both of which note_name shows as a dash.
double midi_from_hz(double hz, double tuning) { return 12.0 * std::log2(hz / tuning) + 69.0; }

std::string bytes(std::int64_t count) {
  if (count < 0) {
    // The magnitude of the smallest integer does not fit: go unsigned.
    const auto magnitude = static_cast<std::uint64_t>(-(count + 1)) + 1u;
    if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return "-" + bytes(static_cast<std::int64_t>(magnitude));
    return "-8 EB";  // 2^63 bytes exactly
  }
  // Counts below 1024 print exactly, with the singular only for 1.
  if (count == 1) return "1 byte";
  if (count < 1024) return std::to_string(count) + " bytes";
  static constexpr std::array<std::string_view, 6> kUnits{"KB", "MB", "GB", "TB", "PB", "EB"};
  std::size_t unit = 0;
  std::uint64_t base = 1024;
  // The loop picks the largest unit for which the count is at least 1024 of the previous unit, and
  // stops at EB. Example: 1536 / 1024 = 1 is below 1024, so the unit stays KB with base 1024.
  while (unit + 1 < kUnits.size() && static_cast<std::uint64_t>(count) / 1024 >= base) {
    base *= 1024;
    ++unit;
  }
  // Tenths, rounded half away from zero in integer arithmetic.
  const unsigned __int128 tenths =
      (static_cast<unsigned __int128>(count) * 10 + base / 2) / base;
  const auto whole = static_cast<std::uint64_t>(tenths / 10);
  const auto tenth = static_cast<unsigned>(tenths % 10);
  std::string text = std::to_string(whole);
  // A zero tenth is dropped, so 2048 bytes shows as "2 KB" rather than "2.0 KB".
  if (tenth != 0) text += "." + std::to_string(tenth);
  return text + " " + std::string(kUnits[unit]);
}

std::string micros(double us) {
  // Below 1000 the value is shown in whole microseconds; from 1000 up it is shown in milliseconds
  // with one decimal, so 2500 µs shows as 2.5 ms.
  if (us < 1000) return tonvel_base::fixed_number_text(us, 0) + " \u00B5s";
  return tonvel_base::fixed_number_text(us / 1000, 1) + " ms";
}

}  // namespace tonvel_design::core::format
