// The table of built-in functions, and the word constants.

#include "tonvel_semantics/builtins.hpp"

#include <algorithm>
#include <array>

#include "builtins/durations.hpp"
#include "builtins/lists.hpp"
#include "builtins/numbers.hpp"
#include "builtins/pitches.hpp"
#include "builtins/random.hpp"
#include "builtins/scales.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_semantics::builtins {
namespace {

// One row per built-in: name, signature and documentation (hover texts),
// the accepted argument counts, and the handler.
constexpr std::array<Builtin, 47> kTable = {{
    {"len", "len(xs: List) -> Number", "Number of elements of a list.",
     1, 1, lists::len},
    {"str", "str(x: Any) -> String", "Text of any value.",
     1, 1, lists::str},
    {"min", "min(a, b, …) -> same type", "Smallest of its arguments (or of one list).",
     1, kAnyCount, numbers::min},
    {"max", "max(a, b, …) -> same type", "Largest of its arguments (or of one list).",
     1, kAnyCount, numbers::max},
    {"abs", "abs(x: Number) -> Number", "Absolute value (also of an Interval or a Time).",
     1, 1, numbers::abs},
    {"floor", "floor(x: Number) -> Number", "Largest integer not above x.",
     1, 1, numbers::floor},
    {"ceil", "ceil(x: Number) -> Number", "Smallest integer not below x.",
     1, 1, numbers::ceil},
    {"round", "round(x: Number) -> Number", "Nearest integer, halves away from zero.",
     1, 1, numbers::round},
    {"sqrt", "sqrt(x: Number) -> Number", "Square root; x must not be negative.",
     1, 1, numbers::sqrt},
    {"pow", "pow(base: Number, exponent: Number) -> Number", "base raised to exponent.",
     2, 2, numbers::pow},
    {"sin", "sin(x: Number) -> Number", "Sine of x radians.",
     1, 1, numbers::sin},
    {"cos", "cos(x: Number) -> Number", "Cosine of x radians.",
     1, 1, numbers::cos},
    {"exp", "exp(x: Number) -> Number", "e raised to x.",
     1, 1, numbers::exp},
    {"ln", "ln(x: Number) -> Number", "Natural logarithm; x must be positive.",
     1, 1, numbers::ln},
    {"clamp", "clamp(x, lo, hi) -> same type", "x limited to [lo, hi].",
     3, 3, numbers::clamp},
    {"lerp", "lerp(a: Number, b: Number, t: Number) -> Number",
     "Linear interpolation a + (b - a)·t.",
     3, 3, numbers::lerp},
    {"random", "random() -> Number",
     "Next seeded uniform number in [0, 1). Reproducible: the stream depends on `seed` and the "
     "track.",
     0, 0, random::random},
    {"random_int", "random_int(lo: Number, hi: Number) -> Number",
     "Next seeded integer in [lo, hi], both included.",
     2, 2, random::random_int},
    {"choose", "choose(xs: List) -> element", "A seeded random element of a non-empty list.",
     1, 1, random::choose},
    {"shuffle", "shuffle(xs: List) -> List", "A seeded random permutation (Fisher–Yates).",
     1, 1, random::shuffle},
    {"note_value", "note_value(fraction: Number) -> Duration",
     "A musical duration from a fraction of a whole note: note_value(1/8) is an eighth note. "
     "Needed where a bare number is not already read as a duration, for example a tempo-synced "
     "effect time.",
     1, 1, durations::note_value},
    {"dotted", "dotted(d: Duration) -> Duration", "d × 3/2.",
     1, 1, durations::dotted},
    {"triplet", "triplet(d: Duration) -> Duration", "d × 2/3.",
     1, 1, durations::triplet},
    {"seconds", "seconds(d: Duration) -> Time",
     "Length of a duration in seconds at the tempo in effect at position 0.",
     1, 1, durations::seconds},
    {"beats", "beats(d: Duration) -> Number",
     "Length of a duration in beats of the current signature.",
     1, 1, durations::beats},
    {"hz", "hz(p: Pitch) -> Frequency",
     "Frequency of a pitch in twelve-tone equal temperament, A4 = 440 Hz (the composition "
     "`tuning` scales the result at render time).",
     1, 1, pitches::hz},
    {"midi", "midi(n: Number) -> Pitch",
     "Pitch of a MIDI note number (60 = C4), fractional for microtones.",
     1, 1, pitches::midi},
    {"pitch_number", "pitch_number(p: Pitch) -> Number", "MIDI note number of a pitch.",
     1, 1, pitches::pitch_number},
    {"db", "db(x: Number) -> Gain", "Level of a linear amplitude ratio: 20·log10(x).",
     1, 1, numbers::db},
    {"linear", "linear(g: Gain) -> Number", "Linear amplitude ratio of a level: 10^(g/20).",
     1, 1, numbers::linear},
    {"scale", "scale(root: Pitch, mode: String) -> List<Pitch>",
     "Pitches of one octave of a scale, from the root, without the octave.",
     2, 2, pitches::scale},
    {"chord", "chord(root: Pitch, quality: String) -> List<Pitch>",
     "Pitches of a chord: maj, min, dim, aug, maj7, min7, dom7, dim7, min7b5, sus2, sus4, add9, "
     "maj9, min9, power.",
     2, 2, pitches::chord},
    {"transpose", "transpose(x: Pitch | List<Pitch>, by: Interval) -> same type",
     "Moves a pitch or every pitch of a list.",
     2, 2, pitches::transpose},
    {"invert", "invert(chord: List<Pitch>, n: Number) -> List<Pitch>",
     "n-th inversion: the n lowest notes move up an octave (negative n moves the highest "
     "down).",
     2, 2, pitches::invert},
    {"degree", "degree(n: Number, octave: Number = 4) -> Pitch",
     "n-th degree (1 = tonic) of the composition key; degrees above 7 continue upwards.",
     1, 2, pitches::degree},
    {"octave", "octave(p: Pitch) -> Number", "Octave number of a pitch (C4 is in octave 4).",
     1, 1, pitches::octave},
    {"pitch_class", "pitch_class(p: Pitch) -> Number", "Pitch class 0–11 of a pitch (0 = C).",
     1, 1, pitches::pitch_class},
    {"interval", "interval(from: Pitch, to: Pitch) -> Interval", "Interval between two pitches.",
     2, 2, pitches::interval},
    {"euclid", "euclid(hits: Number, steps: Number) -> List<Bool>",
     "Euclidean rhythm: `hits` onsets spread as evenly as possible over `steps`.",
     2, 2, lists::euclid},
    {"reverse", "reverse(xs: List) -> List", "The list backwards (retrograde).",
     1, 1, lists::reverse},
    {"rotate", "rotate(xs: List, n: Number) -> List", "The list rotated left by n positions.",
     2, 2, lists::rotate},
    {"take", "take(xs: List, n: Number) -> List", "The first n elements.",
     2, 2, lists::take},
    {"drop", "drop(xs: List, n: Number) -> List", "The list without its first n elements.",
     2, 2, lists::drop},
    {"cycle", "cycle(xs: List, n: Number) -> List", "A list of n elements repeating xs.",
     2, 2, lists::cycle},
    {"concat", "concat(a: List, b: List) -> List", "Both lists, one after the other.",
     2, 2, lists::concat},
    {"contains", "contains(xs: List, x: Any) -> Bool", "Whether x is an element of xs.",
     2, 2, lists::contains},
    {"sum", "sum(xs: List) -> element type", "Sum of the elements (numbers or durations).",
     1, 1, lists::sum},
}};

// Copies the name column of a table, in row order, at compile time. kModeNames and kChordNames
// supply the suggestions in unknown-name reports.
template <typename Row, size_t N>
constexpr std::array<std::string_view, N> names_of(const std::array<Row, N>& rows) {
  // Value-initialised, since a constexpr array must have every element set before it is read.
  std::array<std::string_view, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = rows[i].name;
  return out;
}

constexpr auto kModeNames = names_of(kModes);
// Every chord row in table order, major and minor included.
constexpr auto kChordNames = names_of(kChords);

// The names that evaluate as words: every mode, the chord qualities and four constants. The 33
// slots must hold them all, because a write past the end stops constant evaluation and so the
// build.
constexpr std::array<std::string_view, 33> kWords = [] {
  std::array<std::string_view, 33> out{};
  // The index of the next free slot, shared by the three loops below.
  size_t n = 0;
  // Mode names go in first, in the order of the model's table.
  for (const auto& m : kModes) out[n++] = m.name;
  // The qualities only: "major" and "minor" are already there as modes.
  for (size_t i = 2; i < kChords.size(); ++i) out[n++] = kChords[i].name;
  // These four are listed so that words() returns them, but constant() answers them before
  // searching this table.
  for (auto w : {"pi", "tau", "on", "off"}) out[n++] = w;
  return out;
}();

}  // namespace

// All rows in table order, each with its name, signature, documentation, argument counts and
// handler.
std::span<const Builtin> table() { return kTable; }

// A linear search by exact name. An unknown name gives nullptr; otherwise the result is the first
// row with that name.
const Builtin* find(std::string_view name) {
  auto it =
      std::find_if(kTable.begin(), kTable.end(), [&](const Builtin& b) { return b.name == name; });
  // The pointer refers into the static table, so it stays valid for the whole program.
  return it == kTable.end() ? nullptr : &*it;
}

// Resolves a bare word to a number, a boolean, the text of the word itself, or nothing when the
// word is unknown.
std::optional<value::Value> constant(std::string_view name) {
  // The four fixed words are tested first, so pi and tau become numbers and on and off become
  // booleans, never text.
  if (name == "pi") return value::Value::number(tonvel_base::kPi);
  if (name == "tau") return value::Value::number(tonvel_base::kTwoPi);
  if (name == "on") return value::Value::boolean(true);
  if (name == "off") return value::Value::boolean(false);
  // Any other mode or quality name evaluates to its own text; for example, maj7 becomes the string
  // "maj7", which chord() accepts as its second argument. Names outside kWords give nothing.
  if (std::find(kWords.begin(), kWords.end(), name) != kWords.end()) {
    return value::Value::str(name);
  }
  return std::nullopt;
}

// Includes pi, tau, on and off alongside the mode and quality names.
std::span<const std::string_view> words() { return kWords; }
// The mode names in the model's order, as offered when scale() is given an unknown mode.
std::span<const std::string_view> mode_names() { return kModeNames; }
// Unlike words(), this list keeps major and minor, since chord() accepts them as qualities.
std::span<const std::string_view> chord_names() { return kChordNames; }

}  // namespace tonvel_semantics::builtins
