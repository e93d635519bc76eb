#pragma once
// The piano roll's three canvases as display lists: the keyboard column
// (a bar per key, "C<octave>" labels on roomy rows), the note grid (dark
// rows for black keys, bar and beat lines, the notes) and the velocity
// lane (a stem and a knob per note). Only what can be seen is listed:
// bars from 60 s before the left edge, beat lines only when beats are
// wider than 10 points, notes overlapping the view widened by 30 s, and
// velocity stems within 4 points of the lane. Neighbouring notes of one
// look are one shape, so a long run of equal notes costs one op.

#include <optional>
#include <span>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/studio/piano_roll_layout.hpp"

namespace tonvel_ui::core {

struct KeyboardPicture {
  static constexpr double kWhiteLevel = 0.93;
  static constexpr double kBlackLevel = 0.16;
  static constexpr double kLabelLevel = 0.3;
  static constexpr double kLabelRightInset = 4;
  // Octave labels show only on rows at least this high.
  static constexpr double kMinLabelRow = 7;
};

// The name of the octave label of a C: "C4" for 60, "C-1" for 0.
std::string octave_label(int pitch);

tonvel_design::core::DisplayList keyboard_display(PitchRange range, double row_h, double width);

// Which notes the grid lists. A note drag splits the picture in two: what
// stays (the rows, the lines and the notes the drag leaves alone) and the
// notes it changes. A move's notes are listed where they lay before it, so
// that each pointer movement only shifts their picture; a resize's one
// note is listed stretched.
enum class RollLayer { all, still, carried };

struct RollInput {
  const tonvel_bridge::TimelineTrack& track;
  std::span<const tonvel_bridge::TimelineBar> bars;
  RollFrame frame;
  int low = 0;
  const NoteSelection& selection;
  std::optional<DragState> drag;
  tonvel_design::core::Rgba color;
  double width = 0;
  double height = 0;
  tonvel_design::core::Appearance appearance = tonvel_design::core::Appearance::light;
  RollLayer layer = RollLayer::all;
};

// Whether the drag changes the note: a move the grabbed and the selected
// notes, a resize the grabbed one.
bool carried_by(const std::optional<DragState>& drag, const NoteSelection& selection, std::int64_t note);

tonvel_design::core::DisplayList roll_display(const RollInput& input);

struct VelocityInput {
  const tonvel_bridge::TimelineTrack& track;
  TimeAxis axis;
  const NoteSelection& selection;
  std::optional<DragState> drag;
  tonvel_design::core::Rgba color;
  double width = 0;
  double height = PianoRollMetrics::kVelocityLaneHeight;
  tonvel_design::core::Appearance appearance = tonvel_design::core::Appearance::light;
};

tonvel_design::core::DisplayList velocity_display(const VelocityInput& input);

}  // namespace tonvel_ui::core
