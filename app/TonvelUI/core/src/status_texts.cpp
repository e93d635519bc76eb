/*
 * Formats the status bar from its arguments alone: the playhead as bar and beat from the compiled
 * timeline, the run state as a badge with text, colour and activity flag, engine statistics lines,
 * a piece summary and the monitor gain.
 */
#include "tonvel_ui/core/status_texts.hpp"

#include <cmath>

#include "tonvel_design/core/format.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_ui::core {

namespace format = tonvel_design::core::format;
using tonvel_design::core::ColorToken;

namespace {

// The slack that keeps a position computed a hair before a bar's start in
// that bar (seconds).
constexpr double kBarSlack = 1e-9;
// The monitor slider's range ends here; the readout shows "-∞ dB" at it.
constexpr double kMonitorFloorDb = -60;

}  // namespace

std::string bar_beat(double position, const std::optional<tonvel_bridge::Timeline>& timeline) {
  if (!timeline || timeline->bars.empty()) return "\u2013.\u2013";
  const auto& bars = timeline->bars;
  const double t = position + kBarSlack;
  std::size_t lo = 0;
  std::size_t hi = bars.size();
  // Binary search for the first bar starting after t; the bar before it holds t, and a position
  // before the first bar counts as the first bar. With bars at 0, 2 and 4 s and t = 3, the loop
  // ends with lo = 2 and picks the bar at 2 s.
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (t >= bars[mid].at_sec) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const auto& bar = bars[std::max<std::size_t>(lo, 1) - 1];
  std::size_t beat = 1;
  // With ascending beat times, this is the last beat reached; a position before every beat reads
  // as beat 1.
  for (std::size_t i = 0; i < bar.beat_sec.size(); ++i) {
    if (t >= bar.beat_sec[i]) beat = i + 1;
  }
  return std::to_string(bar.number) + "." + std::to_string(beat);
}

std::string position_value(double position, const std::optional<tonvel_bridge::Timeline>& timeline) {
  return "bar " + bar_beat(position, timeline) + ", " + format::time(position);
}

BadgeFace run_state_badge(const BadgeInput& input) {
  using Kind = RunState::Kind;
  switch (input.state.kind) {
    case Kind::Idle:
      return {"Idle", ColorToken::textTertiary, false};
    case Kind::Compiling:
      return {"Compiling", ColorToken::accent, true};
    case Kind::Ready:
      // A finished compile reads as Edited once the document's revision differs from the compiled
      // one.
      if (input.compiled_revision == input.revision) return {"Ready", ColorToken::ok, false};
      return {"Edited", ColorToken::warning, false};
    case Kind::Playing:
      if (input.last_compile_succeeded) return {"Playing", ColorToken::wave, false};
      return {"Playing last valid", ColorToken::warning, false};
    case Kind::Rendering: {
      // Progress is a fraction, so 0.456 shows as "Rendering 45 %".
      const auto percent = tonvel_base::saturating_cast<std::int64_t>(std::trunc(input.state.progress * 100));
      return {"Rendering " + std::to_string(percent) + " %", ColorToken::accent, true};
    }
    case Kind::Failed:
      return {"Failed", ColorToken::danger, false};
  }
  // Reached only for a kind value outside the listed cases, which then shows as Idle.
  return {"Idle", ColorToken::textTertiary, false};
}

bool shows_engine_line(bool playing, const tonvel_bridge::EngineStatistics& stats) {
  // The engine line stays visible after playback stops once any callback has run.
  return playing || stats.callbacks != 0;
}

std::string engine_line(const tonvel_bridge::EngineStatistics& stats) {
  return "callback p99 " + format::micros(stats.p99_micros) + " \u00B7 " + std::to_string(stats.active_voices) +
         " voices";
}

std::optional<std::string> overruns_text(const tonvel_bridge::EngineStatistics& stats) {
  if (stats.overruns == 0) return std::nullopt;
  return std::to_string(stats.overruns) + " overruns";
}

std::optional<std::string> piece_summary(const std::optional<tonvel_bridge::Timeline>& timeline) {
  if (!timeline) return std::nullopt;
  std::string text = std::to_string(timeline->tracks.size()) + " tracks \u00B7 " + format::time(timeline->duration_sec);
  if (timeline->key) text += " \u00B7 " + *timeline->key;
  return text;
}

std::string monitor_text(double gain_db) { return format::db(gain_db, kMonitorFloorDb, 1); }

}  // namespace tonvel_ui::core
