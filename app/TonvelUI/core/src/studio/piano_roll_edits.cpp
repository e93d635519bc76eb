/*
 * Turns piano-roll gestures into note edits. Drags become musical offsets or lengths snapped
 * through a MusicalGrid, clicks become added notes, and vertical positions become pitches or
 * velocities. Results land in a NoteOverride, whose start and duration are stored as rationals
 * taken from grid positions, and whose pitch is clamped to the MIDI range. move_offset and
 * resized_length compute the values that the note transforms then apply to each note through
 * moved, transposed and quantised.
 */
#include "tonvel_ui/core/studio/piano_roll_edits.hpp"

#include <algorithm>
#include <cmath>

namespace tonvel_ui::core {

using tonvel_bridge::Ratio;
using tonvel_bridge::TimelineNote;
using tonvel_ir::overrides::RationalValue;

namespace {

RationalValue stored(Ratio r) { return {r.num, r.den}; }

// Clamps to 0..127; for example 125 + 5 gives 127, and 2 - 5 gives 0.
double midi_pitch(double p) { return std::min(std::max(p, 0.0), 127.0); }

// quantised uses this to tell an override that records some edit from one with nothing set, which
// need not be stored.
bool holds_change(const NoteOverride& o) {
  return o.start || o.duration || o.pitch || o.velocity || o.deleted;
}

// Grid lines per beat for the length of an added note: one grid step, one
// beat for `off` and `bar`.
std::int64_t steps_per_beat(SnapMode snap) {
  const int subdivisions = snap_mode_row(snap).subdivisions;
  return subdivisions > 0 ? subdivisions : 1;
}

}  // namespace

bool is_click(const DragState& drag, double points_per_second) {
  // For example, 0.01 s at 200 points per second is 2 points of travel; that is a click only if it
  // is under kClickDistance and the pitch did not change.
  return std::fabs(drag.delta_seconds) * points_per_second < RollEditRules::kClickDistance && drag.delta_pitch == 0;
}

Ratio move_offset(const TimelineNote& anchor, double delta_seconds, const MusicalGrid& grid, SnapMode snap) {
  const double t = anchor.start_sec + delta_seconds;
  std::optional<GridLine> line;
  if (snap != SnapMode::off) line = grid.nearest_line(t, snap);
  // With no line (snap off, or a grid without bars) the unsnapped position is used, with a
  // negative time treated as 0.
  const Ratio target = line ? line->position : grid.position(std::max(t, 0.0));
  // The offset is the target minus the anchor's start, so every selected note moves by the same
  // musical amount.
  return target.adding(anchor.start.scaled(-1, 1));
}

NoteOverride moved(const TimelineNote& note, NoteOverride base, Ratio offset, int delta_pitch) {
  const Ratio s = note.start.adding(offset);
  // A move that would start the note before zero leaves base untouched, so its pitch change is
  // dropped as well.
  if (s.value() < 0) return base;
  base.start = stored(s);
  // Taken from the compiled pitch, not from base.pitch, so a move replaces any earlier pitch edit.
  base.pitch = midi_pitch(note.pitch + delta_pitch);
  return base;
}

std::optional<Ratio> resized_length(const TimelineNote& anchor, double delta_seconds, const MusicalGrid& grid,
                                    SnapMode snap) {
  // grid.length gives nullopt when the snapped end does not lie after the start, so a resize never
  // yields a zero or negative length.
  return grid.length(anchor.start, anchor.end_sec + delta_seconds, snap);
}

NoteOverride transposed(const TimelineNote& note, NoteOverride base, int delta) {
  // From the pitch the edit already holds: auto-repeated keys faster than
  // the recompile keep adding up.
  base.pitch = midi_pitch(base.pitch.value_or(note.pitch) + delta);
  return base;
}

std::optional<NoteOverride> quantised(const TimelineNote& note, const NoteOverride& base, const MusicalGrid& grid,
                                      SnapMode snap) {
  if (snap != SnapMode::off)
    if (const auto line = grid.nearest_line(note.start_sec, snap); line && line->position != note.start) {
      NoteOverride out = base;
      out.start = stored(line->position);
      return out;
    }
  // Without a snap change, an override that holds edits is kept, and one with nothing set is not
  // stored.
  if (holds_change(base)) return base;
  return std::nullopt;
}

std::optional<tonvel_ir::overrides::AddedNote> added_note(const tonvel_bridge::TimelineTrack& track,
                                                          const MusicalGrid& grid, SnapMode snap, const RollFrame& frame,
                                                          tonvel_design::core::PointF at) {
  // A click on an existing note adds nothing; the empty selection and absent drag test against the
  // notes at rest.
  if (hit_note(track.notes, frame, {}, std::nullopt, at)) return std::nullopt;
  const double t0 = std::max(frame.axis.seconds(at.x), 0.0);
  const auto bar = grid.bar_index(t0);
  if (!bar) return std::nullopt;
  Ratio pos = grid.position(t0);
  if (snap != SnapMode::off) {
    if (const auto line = grid.nearest_line(t0, snap)) {
      pos = line->position;
      // The nearest line lies after the click: take the one at or before
      // it unless the click lies just before the next line.
      if (line->seconds > t0 + 1e-9) {
        const double back = t0 - 2 * (line->seconds - t0) - 1e-6;
        if (const auto earlier = grid.nearest_line(back, snap); earlier && earlier->seconds <= t0)
          pos = earlier->position;
      }
    }
  }
  // One grid step of the clicked bar's beat: with 4 subdivisions, a quarter of a beat. The bar
  // comes from the click time, not from the snapped position.
  const Ratio duration = grid.bars()[*bar].beat.scaled(1, steps_per_beat(snap));
  const double row = std::trunc(at.y / frame.row_h);
  tonvel_ir::overrides::AddedNote note;
  note.track = track.name;
  note.start = stored(pos);
  note.duration = stored(duration);
  // Rows count down from frame.high; for example y in row 2 with high 72 gives pitch 70, clamped
  // to 0..127.
  note.pitch = midi_pitch(frame.high - row);
  note.velocity = static_cast<float>(RollEditRules::kAddedVelocity);
  return note;
}

double lane_velocity(double y, double height) {
  // The top of the lane gives 1 and the bottom kMinVelocity; for example y at a quarter of the
  // height gives 0.75.
  return std::min(std::max(1 - y / height, RollEditRules::kMinVelocity), 1.0);
}

// Rounds to hundredths, so 0.736 is stored as 0.74.
float stored_velocity(double velocity) { return static_cast<float>(static_cast<double>(std::lround(velocity * 100)) / 100); }

std::optional<std::size_t> velocity_target(std::span<const TimelineNote> notes, const TimeAxis& axis, double x) {
  std::optional<std::size_t> best;
  double best_distance = 0;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const double d = std::fabs(axis.x(notes[i].start_sec) - x);
    // Ties keep the earlier note, and an empty list yields nothing.
    if (!best || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  // The nearest start must lie closer than kVelocityReach points in x.
  if (!best || best_distance >= RollEditRules::kVelocityReach) return std::nullopt;
  return best;
}

// Uses the same row mapping as added_note but without clamping; y at 2.5 rows gives high - 2.
int audition_pitch(int high, double row_h, double y) { return high - static_cast<int>(std::trunc(y / row_h)); }

}  // namespace tonvel_ui::core
