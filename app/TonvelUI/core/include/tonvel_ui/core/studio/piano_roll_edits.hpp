#pragma once
// What the piano roll's gestures and keys ask of the document: the exact
// offset of a move (the grabbed note lands on the grid, the others keep
// their distance), the edit each note then carries, the note a double
// click adds, the velocity a lane drag sets. Each function answers the
// edit of one note from the note and the edit it carries now ("the base");
// none means no edit.

#include <optional>
#include <span>

#include "tonvel_bridge/ratio.hpp"
#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/display_list.hpp"
#include "tonvel_project/studio_state.hpp"
#include "tonvel_ui/core/studio/musical_grid.hpp"
#include "tonvel_ui/core/studio/piano_roll_layout.hpp"

namespace tonvel_ui::core {

using tonvel_ir::overrides::NoteOverride;

struct RollEditRules {
  // A release that moved less than this (points) without a pitch change is
  // a click.
  static constexpr double kClickDistance = 2;
  static constexpr double kAddedVelocity = 0.8;
  static constexpr double kAuditionVelocity = 0.8;
  // A velocity press grabs the note whose start lies nearer than this.
  static constexpr double kVelocityReach = 8;
  static constexpr double kMinVelocity = 0.01;
};

// The undo names of the roll's edits.
namespace roll_action {
inline constexpr const char* kMove = "Move Notes";
inline constexpr const char* kResize = "Resize Note";
inline constexpr const char* kDelete = "Delete Notes";
inline constexpr const char* kTranspose = "Transpose Notes";
inline constexpr const char* kQuantise = "Quantise";
inline constexpr const char* kVelocity = "Change Velocity";
}  // namespace roll_action

// Whether a note drag ended as a click.
bool is_click(const DragState& drag, double points_per_second);

// The exact offset that puts `anchor` on the grid line nearest to its start
// plus the drag (or, with `off` or without bars, on the free position of
// that time, never before 0).
tonvel_bridge::Ratio move_offset(const tonvel_bridge::TimelineNote& anchor, double delta_seconds,
                                 const MusicalGrid& grid, SnapMode snap);

// A note moved by `offset` and `delta_pitch` (clamped to MIDI); a note that
// would start before 0 keeps its base unchanged.
NoteOverride moved(const tonvel_bridge::TimelineNote& note, NoteOverride base, tonvel_bridge::Ratio offset,
                   int delta_pitch);

// The length a resize drag gives the anchor; none when the end would not
// lie after the start or nothing can be snapped to.
std::optional<tonvel_bridge::Ratio> resized_length(const tonvel_bridge::TimelineNote& anchor, double delta_seconds,
                                                   const MusicalGrid& grid, SnapMode snap);

// The pitch the note carries (its edit's, else its own) moved by `delta`,
// clamped to MIDI.
NoteOverride transposed(const tonvel_bridge::TimelineNote& note, NoteOverride base, int delta);

// The note's start on its nearest grid line when it is not there yet;
// otherwise the base when it holds a change, else none.
std::optional<NoteOverride> quantised(const tonvel_bridge::TimelineNote& note, const NoteOverride& base,
                                      const MusicalGrid& grid, SnapMode snap);

// The note a double click at `at` of the grid adds to `track`: none on a
// note, or without bars.
std::optional<tonvel_ir::overrides::AddedNote> added_note(const tonvel_bridge::TimelineTrack& track,
                                                          const MusicalGrid& grid, SnapMode snap, const RollFrame& frame,
                                                          tonvel_design::core::PointF at);

// The velocity a lane drag sets at `y` of a lane `height` high, and the
// value stored on release (hundredths).
double lane_velocity(double y, double height);
float stored_velocity(double velocity);

// The note a velocity press at `x` grabs: the nearest start, the first on a
// tie, within reach.
std::optional<std::size_t> velocity_target(std::span<const tonvel_bridge::TimelineNote> notes, const TimeAxis& axis,
                                           double x);

// The key under `y` of the keyboard: counts on below the lowest key.
int audition_pitch(int high, double row_h, double y);

}  // namespace tonvel_ui::core
