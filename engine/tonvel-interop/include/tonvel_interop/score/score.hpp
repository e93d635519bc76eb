#pragma once
// The engraved score: what a compiled program looks like as notation. One
// list of measures shared by every staff, one part per instrument track with
// up to four voices per measure, and every note, chord and rest already
// decided (note value, dots, tuplet, ties, spelling, accidental sign, beam,
// stem). The score view's JSON document and the MusicXML writer both print
// this model as it is; neither makes a notation decision of its own.
// Positions and lengths are Rationals of whole notes; nothing points into the
// program it was built from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/diag/span.hpp"
#include "tonvel_ir/music/note.hpp"
#include "tonvel_ir/time/rational.hpp"

namespace tonvel_interop::score {

using tonvel_ir::time::Rational;

// Written note values, longest first: the value of NoteType k is 1/2^k of a
// whole note.
enum class NoteType : std::uint8_t {
  Whole,
  Half,
  Quarter,
  Eighth,
  Sixteenth,
  ThirtySecond,
  SixtyFourth,
  OneTwentyEighth,
};

enum class Beam : std::uint8_t { None, Begin, Continue, End };

enum class Clef : std::uint8_t { Treble, Bass, Alto, Percussion };

// "whole" … "one_twenty_eighth", "none" … "end", "treble" … "percussion".
std::string_view note_type_name(NoteType type);
std::string_view beam_name(Beam beam);
std::string_view clef_name(Clef clef);

// 1/2^k of a whole note for NoteType k.
Rational note_type_length(NoteType type);

// `actual` notes in the time of `normal`: 3:2, 5:4 or 7:4.
struct Tuplet {
  std::uint8_t actual = 3;
  std::uint8_t normal = 2;

  bool operator==(const Tuplet&) const = default;
};

// One written note head.
struct NotatedPitch {
  // Letter: 0 C, 1 D, 2 E, 3 F, 4 G, 5 A, 6 B.
  std::uint8_t step = 0;
  // Semitones; fractional for microtonal pitches.
  double alter = 0.0;
  // Middle C (MIDI 60) is in octave 4.
  std::int8_t octave = 4;
  // Written pitch: sounding pitch plus the part's transposition.
  double midi = 60.0;
  // The program note this head shows; repeated on every tied head.
  std::uint64_t note_id = 0;
  bool tie_start = false;
  bool tie_stop = false;
  bool show_accidental = false;

  bool operator==(const NotatedPitch&) const = default;
};

// A note, a chord or a rest (no pitches).
struct Element {
  // From the start of the measure.
  Rational offset;
  // Sounding length: a triplet eighth lasts 1/12.
  Rational duration;
  NoteType note_type = NoteType::Quarter;
  std::uint8_t dots = 0;
  std::optional<Tuplet> tuplet;
  // Ascending by midi; empty for a rest.
  std::vector<NotatedPitch> pitches;
  // Of the chord's first note; normal for rests.
  tonvel_ir::music::Articulation articulation = tonvel_ir::music::Articulation::Normal;
  // Where the chord's first note is written; all zero for rests.
  tonvel_ir::diag::Span span;
  Beam beam = Beam::None;
  bool stem_up = true;

  bool is_rest() const { return pitches.empty(); }

  bool operator==(const Element&) const = default;
};

// The voices of one part in one measure, each a list of elements in time
// order. Every measure of a part has the same number of voices.
struct PartMeasure {
  std::vector<std::vector<Element>> voices;

  bool operator==(const PartMeasure&) const = default;
};

struct Part {
  // "P1", "P2", … by position among the parts.
  std::string id;
  std::string name;
  // The track's id.
  std::uint32_t track = 0;
  Clef clef = Clef::Treble;
  // Semitones added to every sounding pitch to get the written one.
  std::int32_t transposition = 0;
  // One per score measure, in the same order.
  std::vector<PartMeasure> measures;

  bool operator==(const Part&) const = default;
};

// A tempo point of the program that falls in a measure.
struct TempoMark {
  double bpm = 120.0;
  Rational beat_unit{1, 4};

  bool operator==(const TempoMark&) const = default;
};

struct MeasureInfo {
  // 1 for the first measure.
  std::uint32_t number = 1;
  Rational start;
  // numerator/denominator, or less where a metre change cuts the measure.
  Rational length{1, 1};
  std::uint32_t numerator = 4;
  std::uint32_t denominator = 4;
  // The first measure, and every measure whose time signature differs from
  // the previous one's.
  bool signature_change = false;
  // In tempo-map order.
  std::vector<TempoMark> tempos;

  bool operator==(const MeasureInfo&) const = default;
};

struct Score {
  std::string title;
  // Sharps (positive) or flats (negative) of the key signature, -7 to 7.
  std::int8_t fifths = 0;
  // A minor-type key: decides how the leading tone and the raised sixth are
  // spelled.
  bool minor = false;
  // At least one.
  std::vector<MeasureInfo> measures;
  std::vector<Part> parts;
  // What is written only approximately, in words, in the order found.
  std::vector<std::string> warnings;

  bool operator==(const Score&) const = default;
};

}  // namespace tonvel_interop::score
