#pragma once
// The timeline's lanes area as a display list: per track a lane with its
// background, the waveform of its preview stem, its notes placed by pitch,
// its clips, its automation curves and a separator; over all lanes the bar
// and beat grid, the cycle range and the shade after the end of the piece.
// Only what can be seen is listed: lanes outside the area are skipped,
// notes outside the visible time too, and the stem is read as one overview
// bucket per point of width from the first visible frame. Notes of one kind
// in a lane, and grid lines of one kind, are one list of rectangles each;
// notes too narrow to show their rounding are listed as plain runs.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/display_list.hpp"
#include "tonvel_project/studio_state.hpp"
#include "tonvel_ui/core/studio/time_axis.hpp"
#include "tonvel_ui/core/waveform_picture.hpp"

namespace tonvel_ui::core {

struct LanesInput {
  const tonvel_bridge::Timeline& timeline;
  // Per track, in track order: its preview stem, or null.
  std::span<const WaveformAudio* const> stems;
  // Whether the stems belong to the compile shown (stale ones are grey).
  bool stems_current = true;
  // Per track, in track order: its lane height and its colour.
  std::span<const double> heights;
  std::span<const tonvel_design::core::Rgba> colors;
  // The `id` of the selected track.
  std::optional<std::int64_t> selected;
  TimeAxis axis;
  // Already limited to the content.
  double scroll_y = 0;
  // The cycle range while the cycle is on.
  std::optional<std::pair<double, double>> loop;
  double width = 0;
  double height = 0;
  tonvel_design::core::Appearance appearance = tonvel_design::core::Appearance::light;
  // When only a strip of the area is replayed (a kept picture moved by a
  // scroll), its left and right edges: notes wholly outside it are left
  // out. What the strip shows is the same. (The grid is listed whole: its
  // lines are few, and drawn as one shape they come out alike.)
  std::optional<std::pair<double, double>> strip = std::nullopt;
};

// The cycle range the lanes tint: while the cycle is on, its stored bounds
// (0 for a missing one); only a range whose start is before its end shows.
std::optional<std::pair<double, double>> lanes_cycle(const tonvel_project::StudioState& studio);

tonvel_design::core::DisplayList lanes_display(const LanesInput& input);

}  // namespace tonvel_ui::core
