#pragma once
// The texts of a document window's status views: the bar and beat of a play
// position, the run-state badge, the engine line, the piece's summary, the
// monitor level and the position readout's accessible value.

#include <cstdint>
#include <optional>
#include <string>

#include "tonvel_bridge/engine_records.hpp"
#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/run_state.hpp"

namespace tonvel_ui::core {

// "12.3": the number of the last bar that starts at or before the position
// (the first bar before every bar) and the 1-based number of its last beat
// that starts at or before it. A nanosecond of slack keeps a position a
// rounding error short of a bar in that bar. "–.–" without bars.
std::string bar_beat(double position, const std::optional<tonvel_bridge::Timeline>& timeline);

// "bar 12.3, 0:41.250": the position readout's accessible value.
std::string position_value(double position, const std::optional<tonvel_bridge::Timeline>& timeline);

struct BadgeFace {
  std::string text;
  tonvel_design::core::ColorToken color;
  bool busy = false;

  bool operator==(const BadgeFace&) const = default;
};

struct BadgeInput {
  RunState state;
  std::int64_t revision = 0;
  std::int64_t compiled_revision = -1;
  bool last_compile_succeeded = false;
};

// What the run-state badge shows: "Edited" while a ready document has
// changed since its compile, "Playing last valid" after a failed
// recompile, "Rendering N %" with N the progress in whole percent
// (truncated, not clamped).
BadgeFace run_state_badge(const BadgeInput& input);

// Whether the status bar shows the engine line: while playing, and once the
// engine has run a callback (so it stays after a stop).
bool shows_engine_line(bool playing, const tonvel_bridge::EngineStatistics& stats);
// "callback p99 412 µs · 12 voices".
std::string engine_line(const tonvel_bridge::EngineStatistics& stats);
// "3 overruns"; none while there are none.
std::optional<std::string> overruns_text(const tonvel_bridge::EngineStatistics& stats);
// "5 tracks · 1:32.500 · C major" (no key, no last separator); none
// without a timeline.
std::optional<std::string> piece_summary(const std::optional<tonvel_bridge::Timeline>& timeline);
// The monitor gain as the status bar writes it: "-6.0 dB", "-∞ dB" at -60.
std::string monitor_text(double gain_db);

}  // namespace tonvel_ui::core
