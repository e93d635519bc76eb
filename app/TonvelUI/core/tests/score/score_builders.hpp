#pragma once
// Small scores built in code for the score tests: measures of a length,
// elements at offsets, pitches by step and octave.

#include <cstdint>
#include <string>
#include <vector>

#include "tonvel_ui/core/score/score_document.hpp"

namespace tonvel_ui::core::score::test_support {

inline ScoreMeasure measure(std::int64_t number, Ratio length = {1, 1}, bool signature = false) {
  ScoreMeasure m;
  m.number = number;
  m.length = length;
  m.numerator = 4;
  m.denominator = 4;
  m.signature_change = signature;
  return m;
}

inline ScorePitch pitch(std::int64_t step, std::int64_t octave, double alter = 0, std::uint64_t id = 0) {
  ScorePitch p;
  p.step = step;
  p.octave = octave;
  p.alter = alter;
  p.midi = 60;
  p.note_id = id;
  return p;
}

inline ScoreElement note(Ratio offset, Ratio duration, ScoreNoteType type, std::vector<ScorePitch> pitches,
                         bool stem_up = true) {
  ScoreElement e;
  e.offset = offset;
  e.duration = duration;
  e.note_type = type;
  e.pitches = std::move(pitches);
  e.articulation = "normal";
  e.stem_up = stem_up;
  return e;
}

inline ScoreElement rest(Ratio offset, Ratio duration, ScoreNoteType type) { return note(offset, duration, type, {}); }

inline ScorePart part(std::string name, std::string clef = "treble") {
  ScorePart p;
  p.id = "P1";
  p.name = std::move(name);
  p.clef = std::move(clef);
  return p;
}

// A measure of one voice.
inline ScorePartMeasure voice(std::vector<ScoreElement> elements) { return {{std::move(elements)}}; }

// Four quarter notes on B4 from offset 0.
inline ScorePartMeasure four_quarters() {
  std::vector<ScoreElement> v;
  for (int k = 0; k < 4; ++k) v.push_back(note({k, 4}, {1, 4}, ScoreNoteType::quarter, {pitch(6, 4)}));
  return voice(std::move(v));
}

}  // namespace tonvel_ui::core::score::test_support
