// A track's pending notes made program notes as soon as its body has run:
// sorted by sounding start, pitch and creation, swing and staccato applied.
// Only their times in seconds wait for the tempo map, which any later track
// may still change.

#include <algorithm>
#include <optional>
#include <vector>

#include "exec/internal.hpp"

namespace tonvel_semantics::exec {

namespace {

namespace music = tonvel_ir::music;
using tonvel_ir::time::checked_add;

struct SortKey {
  Rational start;
  const PendingNote* note;
};

// Sounding start, then pitch; the sort is stable and the keys are made in
// creation order, so creation order breaks the remaining ties.
bool key_before(const SortKey& x, const SortKey& y) {
  if (x.start != y.start) return x.start < y.start;
  return pitch_before(x.note->pitch, y.note->pitch);
}

// Where a note sounds: its position delayed by its swing. Most notes have no
// delay, and adding nothing to a canonical rational gives it back. Nothing
// when it overflows.
std::optional<Rational> sounding_start(const TrackBuild& t, const PendingNote& n) {
  if (n.swing == 0) return n.position;
  return checked_add(n.position, t.swing_delays[n.swing]);
}

// How long a note sounds: staccato shortens it, and its swing delay comes
// off its end when that leaves something. Nothing when it overflows.
std::optional<Rational> sounding_duration(const TrackBuild& t, const PendingNote& n) {
  const Rational factor = n.articulation == music::Articulation::Staccato        ? Rational{1, 2}
                          : n.articulation == music::Articulation::Staccatissimo ? Rational{1, 4}
                                                                               : Rational{1, 1};
  Rational dur = n.duration;
  if (factor != Rational{1, 1}) {
    auto scaled = tonvel_ir::time::checked_mul(n.duration, factor);
    if (!scaled) return std::nullopt;
    dur = *scaled;
  }
  if (n.swing == 0) return dur;
  if (auto shortened = tonvel_ir::time::checked_sub(dur, t.swing_delays[n.swing]);
      shortened && shortened->num > 0) {
    dur = *shortened;
  }
  return dur;
}

// The program notes in order; the span of the first note whose exact start,
// length or end overflows when there is one. Starts are computed first, in
// creation order, then lengths and ends in program order, and the first
// overflow met is the one reported.
void order_notes(TrackBuild& t) {
  // A track played in order, the common case, needs no sort keys: its
  // starts are computed again below rather than kept.
  bool in_order = true;
  std::optional<SortKey> previous;
  for (size_t i = 0; i < t.notes.size(); ++i) {
    const PendingNote& n = t.notes[i];
    auto start = sounding_start(t, n);
    if (!start) {
      t.overflow = n.span;
      return;
    }
    const SortKey key{*start, &n};
    if (previous && key_before(key, *previous)) in_order = false;
    previous = key;
  }
  std::vector<SortKey> keys;
  if (!in_order) {
    keys.reserve(t.notes.size());
    for (size_t i = 0; i < t.notes.size(); ++i) {
      keys.push_back({*sounding_start(t, t.notes[i]), &t.notes[i]});
    }
    std::stable_sort(keys.begin(), keys.end(), key_before);
  }
  std::vector<music::NoteEvent>& out = t.placed;
  out.reserve(t.notes.size());
  for (size_t i = 0; i < t.notes.size(); ++i) {
    const PendingNote& n = in_order ? t.notes[i] : *keys[i].note;
    const Rational start = in_order ? *sounding_start(t, n) : keys[i].start;
    auto dur = sounding_duration(t, n);
    if (!dur || !checked_add(start, *dur)) {
      t.overflow = n.span;
      return;
    }
    music::NoteEvent& e = out.emplace_back();
    e.id = (static_cast<uint64_t>(t.index) << 32) + i;
    e.start = start;
    e.duration = *dur;
    e.notated_start = n.position;
    e.notated_duration = n.duration;
    e.pitch = n.pitch;
    e.velocity = n.velocity;
    e.voice = n.voice;
    e.bend = t.bends[n.bend];
    e.span = n.span;
    e.articulation = n.articulation;
    e.tied_from_previous = false;
  }
}

}  // namespace

void place_notes(TrackBuild& t) {
  order_notes(t);
  if (t.overflow) std::vector<music::NoteEvent>().swap(t.placed);
  t.notes.clear();
  t.swing_delays.resize(1);
  t.swing_delays.shrink_to_fit();
  t.bends.resize(1);
  t.bends.shrink_to_fit();
}

void set_note_seconds(std::vector<music::NoteEvent>& notes, const tonvel_ir::time::TempoMap& map) {
  for (music::NoteEvent& e : notes) {
    e.start_sec = map.seconds_at(e.start);
    // The end did not overflow when the note was placed.
    e.end_sec = map.seconds_at(checked_add(e.start, e.duration).value_or(e.start));
  }
}

}  // namespace tonvel_semantics::exec
