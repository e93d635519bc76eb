/*
 * Lays out the piano roll. It picks the pitch span shown around a track's notes, sizes the grid
 * and its rows, chooses which track is shown, and maps notes to rectangles and pointer positions
 * back to notes. note_rect applies any drag in progress, so a moved or resized note is drawn where
 * it would land. hit_note tests against those same rectangles, so what is drawn and what is hit
 * agree. Rows run downward from frame.high at the top, one pitch per row.
 */
#include "tonvel_ui/core/studio/piano_roll_layout.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {

using M = PianoRollMetrics;

namespace {

int clamp_pitch_floor(double p) {
  // Non-finite input falls back to a fixed pitch. Clamping to ±1000 keeps the int conversion in
  // range for huge values.
  if (!std::isfinite(p)) return 60;
  return static_cast<int>(std::clamp(std::floor(p), -1000.0, 1000.0));
}

int clamp_pitch_ceil(double p) {
  if (!std::isfinite(p)) return 72;
  return static_cast<int>(std::clamp(std::ceil(p), -1000.0, 1000.0));
}

}  // namespace

PitchRange pitch_range(double lowest_pitch, double highest_pitch) {
  const int low = std::max(clamp_pitch_floor(lowest_pitch) - M::kPitchMargin, 0);
  // The span is widened by kPitchMargin on each side, kept at least kMinSpan tall, and capped at
  // kHighestPitch; low never drops below 0.
  const int high = std::min(std::max(clamp_pitch_ceil(highest_pitch) + M::kPitchMargin, low + M::kMinSpan),
                            M::kHighestPitch);
  // Pitches above MIDI would leave no rows: show the top of the range.
  if (high < low) return {M::kHighestPitch - M::kMinSpan, M::kHighestPitch};
  return {low, high};
}

double grid_height(double area_height) {
  return std::max(area_height - M::kVelocityLaneHeight, M::kMinGridHeight);
}

double row_height(double grid_height, int rows) {
  // A row count below 1 is treated as 1 to avoid dividing by zero, and the result is clamped
  // between the minimum and maximum row heights.
  const double per_row = grid_height / static_cast<double>(std::max(rows, 1));
  return std::max(std::min(per_row, M::kMaxRowHeight), M::kMinRowHeight);
}

const tonvel_bridge::TimelineTrack* shown_track(const tonvel_bridge::Timeline* timeline,
                                                std::optional<std::int64_t> selected) {
  if (timeline == nullptr || timeline->tracks.empty()) return nullptr;
  // A selected id that matches no track falls back to the first track, as does no selection.
  if (selected)
    for (const tonvel_bridge::TimelineTrack& t : timeline->tracks)
      if (t.id == *selected) return &t;
  return &timeline->tracks.front();
}

bool is_black_key(int pitch) {
  // The double modulo keeps negative pitches in 0..11; for example -1 maps to 11, a white key.
  switch (((pitch % 12) + 12) % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
      return true;
    default:
      return false;
  }
}

td::RectF note_rect(const tonvel_bridge::TimelineNote& note, const RollFrame& frame, const NoteSelection& selection,
                    const std::optional<DragState>& drag) {
  double s = note.start_sec;
  double e = note.end_sec;
  double p = note.pitch;
  if (drag) {
    const bool anchor = drag->note == note.index;
    // A move shifts the anchor and every selected note in time and pitch. A resize changes only
    // the anchor's end, and a velocity drag changes nothing.
    if (drag->kind == DragKind::move && (anchor || selection.contains(note.index))) {
      s += drag->delta_seconds;
      e += drag->delta_seconds;
      p += drag->delta_pitch;
    } else if (drag->kind == DragKind::resize && anchor) {
      // The previewed end stays at least kMinPreviewLength after the start, however far left the
      // drag goes.
      e = std::max(e + drag->delta_seconds, s + RollNoteRect::kMinPreviewLength);
    }
  }
  const double x = frame.axis.x(s);
  // One point narrower than the note's span, leaving a gap between touching notes, but never
  // narrower than kMinWidth.
  const double w = std::max(frame.axis.x(e) - x - 1, RollNoteRect::kMinWidth);
  const double y = frame.row_h * (frame.high - p) + 0.5;
  return {x, y, w, std::max(frame.row_h - 1, RollNoteRect::kMinHeight)};
}

std::optional<NoteHit> hit_note(std::span<const tonvel_bridge::TimelineNote> notes, const RollFrame& frame,
                                const NoteSelection& selection, const std::optional<DragState>& drag,
                                td::PointF at) {
  using H = RollHitRules;
  // Walks backward so that, where notes overlap, the one listed last (drawn on top) is hit first.
  for (std::size_t i = notes.size(); i-- > 0;) {
    const td::RectF r = note_rect(notes[i], frame, selection, drag);
    if (at.x < r.x - H::kSlopX || at.x > r.x + r.w + H::kSlopX) continue;
    if (at.y < r.y - H::kSlopY || at.y > r.y + r.h + H::kSlopY) continue;
    // The hit is a resize only within kResizeEdge of the right edge, and only on notes wider than
    // kResizeMinWidth, so narrow notes can still be moved.
    return NoteHit{i, at.x > r.x + r.w - H::kResizeEdge && r.w > H::kResizeMinWidth};
  }
  return std::nullopt;
}

}  // namespace tonvel_ui::core
