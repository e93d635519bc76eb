#pragma once
// Where things lie in the studio timeline: the lanes' width and the
// viewport below the ruler, how far the lanes scroll, which lane and which
// note a point in the lanes area falls on, and what a click or double
// click there selects and reveals.
//
// The timeline is a 188-point header column and the lanes right of it,
// below a 26-point ruler. Lanes are stacked without gaps in track order,
// each as high as its track's stored height (76 points by default).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_project/studio_state.hpp"
#include "tonvel_ui/core/studio/time_axis.hpp"

namespace tonvel_ui::core {

struct TimelineLayout {
  static constexpr double kHeaderWidth = tonvel_design::core::metrics::trackHeaderWidth;
  static constexpr double kRulerHeight = tonvel_design::core::metrics::rulerHeight;
  static constexpr double kDefaultLaneHeight = 76;
  // The strip over a header's bottom edge that resizes its lane.
  static constexpr double kResizeStripHeight = 5;

  double lane_width = 0;
  double viewport_height = 0;
  double content_height = 0;
  double max_scroll = 0;
  // The stored scroll limited to the content. The stored value is never
  // lowered when the content shrinks, so adding tracks back restores it.
  double effective_scroll = 0;

  // The layout of a timeline view of width × height with these lane
  // heights and the stored vertical scroll.
  static TimelineLayout make(double width, double height, std::span<const double> heights, double scroll_y);
};

// A track's lane height: the studio's stored height under its name, else
// the default.
double lane_height(const tonvel_project::StudioState& studio, const std::string& track);
// Every track's lane height, in track order.
std::vector<double> lane_heights(const tonvel_project::StudioState& studio, const tonvel_bridge::Timeline& timeline);

struct LaneHit {
  std::size_t track = 0;
  // From the top of the lane.
  double y = 0;
  double height = 0;

  bool operator==(const LaneHit&) const = default;
};

// The lane under `y` (lanes area coordinates); none below the last lane.
std::optional<LaneHit> lane_at(std::span<const double> heights, double y, double effective_scroll);

// Pitch steps a lane shows: the track's range plus one step above and
// below, at least one. (Compared, not `std::fmax`: this runs for every note
// drawn, and that is a call into the maths library; a NaN range gives 1
// either way.)
inline double lane_pitch_steps(const tonvel_bridge::TimelineTrack& track) {
  const double steps = track.highest_pitch - track.lowest_pitch + 2;
  return steps > 1.0 ? steps : 1.0;
}

// The vertical centre of a note of `pitch` in a lane of `height`, from the
// lane's top: the highest pitch one step below the top of the inner band
// (4 points in from each edge), the lowest one step above its bottom.
inline double note_centre(const tonvel_bridge::TimelineTrack& track, double height, double pitch) {
  return 4 + (height - 8) * (1 - (pitch - track.lowest_pitch + 1) / lane_pitch_steps(track));
}

// The note of the track drawn at (t, y) of a lane: the last in the track's
// list (drawn on top) whose time span holds t and whose centre lies within
// the lane's pitch step (at least 4 points) of y. Its position in
// `track.notes`.
std::optional<std::size_t> note_at(const tonvel_bridge::TimelineTrack& track, double height, double t, double y);

struct RevealTarget {
  std::string file;
  std::int64_t utf8_start = 0;
  std::int64_t utf8_end = 0;

  bool operator==(const RevealTarget&) const = default;
};

struct LaneTap {
  // The `id` of the track to select.
  std::int64_t track = 0;
  // For a double click: the code to show.
  std::optional<RevealTarget> reveal;

  bool operator==(const LaneTap&) const = default;
};

// A click (reveal false) or double click (reveal true) at (x, y) of the
// lanes area: selects the track under it and, for a double click, reveals
// the code of the note under it, or else the start of the track's
// definition in `main_source`. None below the last lane.
std::optional<LaneTap> tap(const tonvel_bridge::Timeline& timeline, std::span<const double> heights,
                           const TimeAxis& axis, double x, double y, double effective_scroll, bool reveal,
                           const std::string& main_source);

}  // namespace tonvel_ui::core
