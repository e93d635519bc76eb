#pragma once
// The voices of one part: chords that overlap go to separate score voices
// (four at most), and every measure of every voice is written out as notes,
// chords and rests, with notes cut at bar lines into tied pieces.

#include <cstdint>
#include <vector>

#include "score/chords.hpp"
#include "tonvel_interop/score/score.hpp"

namespace tonvel_interop::score {

// A score holds at most this many voices per staff; more would not be
// readable on one staff.
inline constexpr std::size_t kMaxVoices = 4;

struct ScoreVoices {
  // Each list in time order without overlaps; never empty as a whole (a
  // track without chords has one empty voice). `events` must come in start
  // order, as `chord_events` gives them.
  std::vector<std::vector<ChordEvent>> voices;
  // Chords that found no room in four voices.
  std::uint64_t omitted = 0;
};

// Places the chords, in time order, in a voice that is free at their start:
// the voice that last held a chord of the same program voice when it is
// free, else the first free one; a new voice opens while fewer than four
// exist. Voices are shared between program voices, so a chord finds no
// voice only when four others sound at its start. It then joins a sounding
// chord of its own start and length, or two sounding chords of one start
// and length become one and it takes the voice that frees; only when all
// five rhythms differ is it dropped. No note is lost while at most four
// rhythms sound at once.
ScoreVoices assign_voices(std::vector<ChordEvent> events);

// What every element of the part needs to spell its pitches.
struct SpellingContext {
  std::int32_t transposition = 0;
  std::int8_t fifths = 0;
  bool minor = false;
};

enum class Segment : std::uint8_t {
  Rest,
  // The first (or only) part of a chord.
  ChordStart,
  // What is left of a chord cut at the previous bar line.
  ChordContinuation,
};

// Appends the elements of `duration` of `what` at `cursor` and moves the
// cursor by it (also by the time that could not be written, so that later
// elements keep their true positions). `tied_on`: the last piece ties into a
// piece in the next measure. Time lost to quantisation is added to
// `quantised`. `chord` is null for a rest.
void emit_segment(std::vector<Element>& elements, Rational& cursor, Rational duration,
                  Segment what, const ChordEvent* chord, bool tied_on, Rational& quantised,
                  const SpellingContext& ctx);

// One PartMeasure per measure, with one element list per score voice, each
// covering its measure from 0 to the measure's length. Returns the time lost
// to quantisation.
Rational fill_measures(const ScoreVoices& voices, const std::vector<MeasureInfo>& measures,
                       const SpellingContext& ctx, std::vector<PartMeasure>& out);

}  // namespace tonvel_interop::score
