// The built-in table, the scale modes, the chord qualities and the word
// constants.

#include <algorithm>

#include "tonvel_semantics/builtins.hpp"

namespace tonvel_semantics::builtins {
namespace {

constexpr std::array<Builtin, 47> kTable = {{
    {"len", "len(xs: List) -> Number", "Number of elements of a list."},
    {"str", "str(x: Any) -> String", "Text of any value."},
    {"min", "min(a, b, …) -> same type", "Smallest of its arguments (or of one list)."},
    {"max", "max(a, b, …) -> same type", "Largest of its arguments (or of one list)."},
    {"abs", "abs(x: Number) -> Number", "Absolute value (also of an Interval or a Time)."},
    {"floor", "floor(x: Number) -> Number", "Largest integer not above x."},
    {"ceil", "ceil(x: Number) -> Number", "Smallest integer not below x."},
    {"round", "round(x: Number) -> Number", "Nearest integer, halves away from zero."},
    {"sqrt", "sqrt(x: Number) -> Number", "Square root; x must not be negative."},
    {"pow", "pow(base: Number, exponent: Number) -> Number", "base raised to exponent."},
    {"sin", "sin(x: Number) -> Number", "Sine of x radians."},
    {"cos", "cos(x: Number) -> Number", "Cosine of x radians."},
    {"exp", "exp(x: Number) -> Number", "e raised to x."},
    {"ln", "ln(x: Number) -> Number", "Natural logarithm; x must be positive."},
    {"clamp", "clamp(x, lo, hi) -> same type", "x limited to [lo, hi]."},
    {"lerp", "lerp(a: Number, b: Number, t: Number) -> Number",
     "Linear interpolation a + (b - a)·t."},
    {"random", "random() -> Number",
     "Next seeded uniform number in [0, 1). Reproducible: the stream depends on `seed` and the "
     "track."},
    {"random_int", "random_int(lo: Number, hi: Number) -> Number",
     "Next seeded integer in [lo, hi], both included."},
    {"choose", "choose(xs: List) -> element", "A seeded random element of a non-empty list."},
    {"shuffle", "shuffle(xs: List) -> List", "A seeded random permutation (Fisher–Yates)."},
    {"note_value", "note_value(fraction: Number) -> Duration",
     "A musical duration from a fraction of a whole note: note_value(1/8) is an eighth note. "
     "Needed where a bare number is not already read as a duration, for example a tempo-synced "
     "effect time."},
    {"dotted", "dotted(d: Duration) -> Duration", "d × 3/2."},
    {"triplet", "triplet(d: Duration) -> Duration", "d × 2/3."},
    {"seconds", "seconds(d: Duration) -> Time",
     "Length of a duration in seconds at the tempo in effect at position 0."},
    {"beats", "beats(d: Duration) -> Number",
     "Length of a duration in beats of the current signature."},
    {"hz", "hz(p: Pitch) -> Frequency",
     "Frequency of a pitch in twelve-tone equal temperament, A4 = 440 Hz (the composition "
     "`tuning` scales the result at render time)."},
    {"midi", "midi(n: Number) -> Pitch",
     "Pitch of a MIDI note number (60 = C4), fractional for microtones."},
    {"pitch_number", "pitch_number(p: Pitch) -> Number", "MIDI note number of a pitch."},
    {"db", "db(x: Number) -> Gain", "Level of a linear amplitude ratio: 20·log10(x)."},
    {"linear", "linear(g: Gain) -> Number", "Linear amplitude ratio of a level: 10^(g/20)."},
    {"scale", "scale(root: Pitch, mode: String) -> List<Pitch>",
     "Pitches of one octave of a scale, from the root, without the octave."},
    {"chord", "chord(root: Pitch, quality: String) -> List<Pitch>",
     "Pitches of a chord: maj, min, dim, aug, maj7, min7, dom7, dim7, min7b5, sus2, sus4, add9, "
     "maj9, min9, power."},
    {"transpose", "transpose(x: Pitch | List<Pitch>, by: Interval) -> same type",
     "Moves a pitch or every pitch of a list."},
    {"invert", "invert(chord: List<Pitch>, n: Number) -> List<Pitch>",
     "n-th inversion: the n lowest notes move up an octave (negative n moves the highest "
     "down)."},
    {"degree", "degree(n: Number, octave: Number = 4) -> Pitch",
     "n-th degree (1 = tonic) of the composition key; degrees above 7 continue upwards."},
    {"octave", "octave(p: Pitch) -> Number", "Octave number of a pitch (C4 is in octave 4)."},
    {"pitch_class", "pitch_class(p: Pitch) -> Number", "Pitch class 0–11 of a pitch (0 = C)."},
    {"interval", "interval(from: Pitch, to: Pitch) -> Interval", "Interval between two pitches."},
    {"euclid", "euclid(hits: Number, steps: Number) -> List<Bool>",
     "Euclidean rhythm: `hits` onsets spread as evenly as possible over `steps`."},
    {"reverse", "reverse(xs: List) -> List", "The list backwards (retrograde)."},
    {"rotate", "rotate(xs: List, n: Number) -> List", "The list rotated left by n positions."},
    {"take", "take(xs: List, n: Number) -> List", "The first n elements."},
    {"drop", "drop(xs: List, n: Number) -> List", "The list without its first n elements."},
    {"cycle", "cycle(xs: List, n: Number) -> List", "A list of n elements repeating xs."},
    {"concat", "concat(a: List, b: List) -> List", "Both lists, one after the other."},
    {"contains", "contains(xs: List, x: Any) -> Bool", "Whether x is an element of xs."},
    {"sum", "sum(xs: List) -> element type", "Sum of the elements (numbers or durations)."},
}};

struct Steps {
  std::string_view name;
  std::array<uint8_t, 12> steps;
  uint8_t count;
};

constexpr std::array<Steps, 14> kModes = {{
    {"major", {0, 2, 4, 5, 7, 9, 11}, 7},
    {"minor", {0, 2, 3, 5, 7, 8, 10}, 7},
    {"dorian", {0, 2, 3, 5, 7, 9, 10}, 7},
    {"phrygian", {0, 1, 3, 5, 7, 8, 10}, 7},
    {"lydian", {0, 2, 4, 6, 7, 9, 11}, 7},
    {"mixolydian", {0, 2, 4, 5, 7, 9, 10}, 7},
    {"locrian", {0, 1, 3, 5, 6, 8, 10}, 7},
    {"harmonic_minor", {0, 2, 3, 5, 7, 8, 11}, 7},
    {"melodic_minor", {0, 2, 3, 5, 7, 9, 11}, 7},
    {"pentatonic_major", {0, 2, 4, 7, 9}, 5},
    {"pentatonic_minor", {0, 3, 5, 7, 10}, 5},
    {"blues", {0, 3, 5, 6, 7, 10}, 6},
    {"whole_tone", {0, 2, 4, 6, 8, 10}, 6},
    {"chromatic", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12},
}};

constexpr std::array<Steps, 17> kChords = {{
    {"major", {0, 4, 7}, 3},
    {"minor", {0, 3, 7}, 3},
    {"maj", {0, 4, 7}, 3},
    {"min", {0, 3, 7}, 3},
    {"dim", {0, 3, 6}, 3},
    {"aug", {0, 4, 8}, 3},
    {"maj7", {0, 4, 7, 11}, 4},
    {"min7", {0, 3, 7, 10}, 4},
    {"dom7", {0, 4, 7, 10}, 4},
    {"dim7", {0, 3, 6, 9}, 4},
    {"min7b5", {0, 3, 6, 10}, 4},
    {"sus2", {0, 2, 7}, 3},
    {"sus4", {0, 5, 7}, 3},
    {"add9", {0, 4, 7, 14}, 4},
    {"maj9", {0, 4, 7, 11, 14}, 5},
    {"min9", {0, 3, 7, 10, 14}, 5},
    {"power", {0, 7}, 2},
}};

template <size_t N>
constexpr std::array<std::string_view, N> names_of(const std::array<Steps, N>& rows) {
  std::array<std::string_view, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = rows[i].name;
  return out;
}

constexpr auto kModeNames = names_of(kModes);
constexpr auto kChordNames = names_of(kChords);

constexpr std::array<std::string_view, 33> kWords = [] {
  std::array<std::string_view, 33> out{};
  size_t n = 0;
  for (auto m : kModeNames) out[n++] = m;
  for (size_t i = 2; i < kChordNames.size(); ++i) out[n++] = kChordNames[i];
  for (auto w : {"pi", "tau", "on", "off"}) out[n++] = w;
  return out;
}();

std::span<const uint8_t> steps_of(const Steps& s) { return {s.steps.data(), s.count}; }

}  // namespace

const std::array<Builtin, 47>& table() { return kTable; }

const Builtin* find(std::string_view name) {
  auto it =
      std::find_if(kTable.begin(), kTable.end(), [&](const Builtin& b) { return b.name == name; });
  return it == kTable.end() ? nullptr : &*it;
}

std::optional<value::Value> constant(std::string_view name) {
  if (name == "pi") return value::Value::number(3.141592653589793);
  if (name == "tau") return value::Value::number(6.283185307179586);
  if (name == "on") return value::Value::boolean(true);
  if (name == "off") return value::Value::boolean(false);
  if (std::find(kWords.begin(), kWords.end(), name) != kWords.end()) {
    return value::Value::str(name);
  }
  return std::nullopt;
}

std::span<const std::string_view> mode_names() { return kModeNames; }
std::span<const std::string_view> chord_names() { return kChordNames; }
std::span<const std::string_view> words() { return kWords; }

std::optional<std::pair<uint8_t, std::span<const uint8_t>>> mode_by_name(std::string_view name) {
  for (size_t i = 0; i < kModes.size(); ++i) {
    if (kModes[i].name == name) return std::pair{static_cast<uint8_t>(i), steps_of(kModes[i])};
  }
  return std::nullopt;
}

std::span<const uint8_t> mode_steps(uint8_t number) {
  return steps_of(kModes[number < 13 ? number : 13]);
}

std::optional<std::span<const uint8_t>> chord_intervals(std::string_view name) {
  for (const auto& c : kChords) {
    if (c.name == name) return steps_of(c);
  }
  return std::nullopt;
}

}  // namespace tonvel_semantics::builtins
