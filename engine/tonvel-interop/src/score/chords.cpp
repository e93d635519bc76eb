#include "score/chords.hpp"

#include <algorithm>
#include <compare>

namespace tonvel_interop::score {

std::vector<ChordEvent> chord_events(const tonvel_ir::music::Track& track) {
  using tonvel_ir::music::NoteEvent;
  std::vector<const NoteEvent*> notes;
  notes.reserve(track.notes.size());
  for (const NoteEvent& n : track.notes) {
    if (n.notated_duration > Rational{}) notes.push_back(&n);
  }
  // Pitches in the IEEE total order, so that even NaN sorts consistently.
  std::stable_sort(notes.begin(), notes.end(), [](const NoteEvent* a, const NoteEvent* b) {
    if (a->voice != b->voice) return a->voice < b->voice;
    if (a->notated_start != b->notated_start) return a->notated_start < b->notated_start;
    if (a->notated_duration != b->notated_duration) return a->notated_duration < b->notated_duration;
    return std::strong_order(a->pitch, b->pitch) < 0;
  });

  std::vector<ChordEvent> out;
  for (const NoteEvent* n : notes) {
    // Joins the last chord of its own program voice only.
    if (!out.empty() && out.back().voice == n->voice && out.back().start == n->notated_start &&
        out.back().duration == n->notated_duration) {
      out.back().heads.push_back({n->pitch, n->id});
      continue;
    }
    ChordEvent c;
    c.heads.push_back({n->pitch, n->id});
    c.start = n->notated_start;
    c.duration = n->notated_duration;
    c.voice = n->voice;
    c.span = n->span;
    c.articulation = n->articulation;
    out.push_back(std::move(c));
  }
  // Voices are handed out in time order; chords that start together go in
  // program-voice order, so the line written first keeps the upper voice.
  std::stable_sort(out.begin(), out.end(), [](const ChordEvent& a, const ChordEvent& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.voice < b.voice;
  });
  return out;
}

}  // namespace tonvel_interop::score
