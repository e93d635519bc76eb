#pragma once
// The compiled bars as a musical grid: a free time in seconds becomes an
// exact position in whole notes, and a time snaps to the nearest bar, beat
// or beat subdivision. The grid never derives bars itself: a metre change
// shows as another beat count and `beat` in later bars, a tempo change in
// their beat times, and every calculation uses the values of the bar in
// question. Positions are exact rationals; subdivisions inside a beat lie
// at equal shares of the beat's duration in seconds, so they stay exact
// under a tempo ramp. Each call finds its bar by bisection and looks at two
// bars at most, so it costs the same whatever the length of the piece (it
// runs on every mouse move of a note drag).
//
// The grid only views the bars (it holds no copy): build one from the
// current timeline whenever it is needed, and drop it with that timeline.
//
// A bar whose beat list is empty cannot be placed on a beat grid. The
// compiler always lists at least one beat; bars that do not are refused as
// a whole, and such a grid answers like one without bars.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "tonvel_bridge/ratio.hpp"
#include "tonvel_bridge/timeline.hpp"
#include "tonvel_ui/core/studio/snap_mode.hpp"

namespace tonvel_ui::core {

struct GridLine {
  double seconds = 0;
  tonvel_bridge::Ratio position;

  bool operator==(const GridLine&) const = default;
};

class MusicalGrid {
 public:
  // Free positions are rounded to 1/960 of the bar's beat.
  static constexpr std::int64_t kTicksPerBeat = 960;
  // A time past a bar's last listed beat counts at most this many beats on.
  static constexpr double kMaxBeatFraction = 64;
  // A beat shorter than this (seconds) counts as this long.
  static constexpr double kMinBeatSpan = 1e-9;
  // The length of the last beat of the last bar when that bar lists one.
  static constexpr double kFallbackBeat = 0.5;

  MusicalGrid() = default;
  // `bars` in ascending time order, as the timeline lists them.
  explicit MusicalGrid(std::span<const tonvel_bridge::TimelineBar> bars);

  // The bars the grid works on: empty when there were none or they were
  // refused.
  std::span<const tonvel_bridge::TimelineBar> bars() const { return bars_; }
  // Whether bars were given but one of them listed no beats.
  bool refused() const { return refused_; }

  // The last bar starting at or before `seconds`, bar 0 before the first
  // bar; none without bars.
  std::optional<std::size_t> bar_index(double seconds) const;

  // The exact position of a free time: its bar's start plus whole beats
  // plus the beat's fraction on the 960-tick grid. Times before the first
  // bar are its start; zero without bars.
  tonvel_bridge::Ratio position(double seconds) const;

  // The grid line of `mode` nearest to `seconds` in bars i and i + 1 (i the
  // bar of the time); ties keep the earlier line. None without bars or for
  // `off`.
  std::optional<GridLine> nearest_line(double seconds, SnapMode mode) const;

  // The exact length from `start` to the snapped (or, with `off`, free)
  // position of `seconds`; none when it would not be positive or nothing
  // can be snapped to.
  std::optional<tonvel_bridge::Ratio> length(tonvel_bridge::Ratio start, double seconds, SnapMode mode) const;

  // The time span of beat `beat` of bar `bar` (both in range): to the next
  // beat, else the next bar, else as long as the beat before, else half a
  // second; never shorter than the minimum span.
  std::pair<double, double> beat_bounds(std::size_t bar, std::size_t beat) const;

 private:
  std::span<const tonvel_bridge::TimelineBar> bars_;
  bool refused_ = false;
};

}  // namespace tonvel_ui::core
