#pragma once
// The piano roll's geometry as plain values: which track it shows, the
// pitch range and row height of its grid, where each note is drawn (with
// the live offset of a drag in progress) and which note lies under the
// pointer. Rows count down from the top: the row of pitch p starts at
// rowH × (high − p), and fractional pitches fall between rows. The note
// grid shares the timeline's horizontal axis; x is measured from the
// grid's left edge.

#include <cstdint>
#include <optional>
#include <set>
#include <span>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/display_list.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/studio/time_axis.hpp"

namespace tonvel_ui::core {

struct PianoRollMetrics {
  // The keyboard column: as wide as the timeline's header column, so both
  // views line up in time.
  static constexpr double kKeyboardWidth = tonvel_design::core::metrics::trackHeaderWidth;
  static constexpr double kHeaderHeight = 28;
  static constexpr double kVelocityLaneHeight = 56;
  static constexpr double kMinGridHeight = 60;
  static constexpr double kMaxRowHeight = 17.6;
  static constexpr double kMinRowHeight = 4;
  // Semitones shown beyond the track's lowest and highest pitch, and the
  // fewest rows the grid shows beyond the first (two octaves).
  static constexpr int kPitchMargin = 7;
  static constexpr int kMinSpan = 24;
  static constexpr int kHighestPitch = 127;
};

// The pitches shown, both included.
struct PitchRange {
  int low = 0;
  int high = 0;

  int rows() const { return high - low + 1; }
  bool operator==(const PitchRange&) const = default;
};

// Seven semitones of margin on both sides, at least 25 rows, inside MIDI
// 0 to 127. A lowest pitch so high that the range would be empty shows the
// top 25 rows instead.
PitchRange pitch_range(double lowest_pitch, double highest_pitch);

// The note grid's height from the height of the area below the header:
// the velocity lane takes 56 points, and the grid keeps at least 60.
double grid_height(double area_height);
// Rows fill the grid but stay between 4 and 17.6 points high.
double row_height(double grid_height, int rows);

// The track the roll shows: the selected one, else the first; none without
// a timeline or tracks.
const tonvel_bridge::TimelineTrack* shown_track(const tonvel_bridge::Timeline* timeline,
                                                std::optional<std::int64_t> selected);

// Whether the pitch class is a black key.
bool is_black_key(int pitch);

enum class DragKind { move, resize, velocity };

// A note or velocity drag in progress: the grabbed note (its index) and the
// movement so far.
struct DragState {
  DragKind kind = DragKind::move;
  std::int64_t note = 0;
  double delta_seconds = 0;
  int delta_pitch = 0;
  double velocity = 0;

  bool operator==(const DragState&) const = default;
};

// Notes are identified by their index, which survives recompiles.
using NoteSelection = std::set<std::int64_t>;

// What places notes on the grid.
struct RollFrame {
  TimeAxis axis;
  int high = 0;
  double row_h = 0;
};

struct RollNoteRect {
  // A note drawn one point shorter than its duration, at least 3 points
  // wide and 2 high, half a point below its row's top.
  static constexpr double kMinWidth = 3;
  static constexpr double kMinHeight = 2;
  // A resize preview keeps the note at least this long (seconds).
  static constexpr double kMinPreviewLength = 0.02;
};

// The rectangle of `note`; a drag in progress moves the selected notes and
// the anchor (a move), or stretches the anchor alone (a resize), unsnapped.
tonvel_design::core::RectF note_rect(const tonvel_bridge::TimelineNote& note, const RollFrame& frame,
                                     const NoteSelection& selection, const std::optional<DragState>& drag);

struct NoteHit {
  std::size_t position = 0;  // in the track's note list
  bool resize = false;
};

struct RollHitRules {
  // Notes are widened this much to the left and right, and up and down.
  static constexpr double kSlopX = 2;
  static constexpr double kSlopY = 1;
  // A press within this distance of a note's right edge resizes it, when
  // the note is wider than the minimum below.
  static constexpr double kResizeEdge = 6;
  static constexpr double kResizeMinWidth = 10;
};

// The note under the point, the last drawn first (the one on top), and
// whether the press grabs its right edge.
std::optional<NoteHit> hit_note(std::span<const tonvel_bridge::TimelineNote> notes, const RollFrame& frame,
                                const NoteSelection& selection, const std::optional<DragState>& drag,
                                tonvel_design::core::PointF at);

}  // namespace tonvel_ui::core
