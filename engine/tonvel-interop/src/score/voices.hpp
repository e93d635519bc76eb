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
  // track without chords has one empty voice).
  std::vector<std::vector<ChordEvent>> voices;
  // Chords that found no room in four voices.
  std::uint64_t omitted = 0;
};

// Places each chord in the first voice of its own program voice that is free
// at its start, opening voices while fewer than four exist.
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
