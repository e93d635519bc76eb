/*
 * Checks the status bar's texts: the bar and beat at a position, the run-state badge's text,
 * colour and spinner, the engine line and overrun count, and the piece summary and monitor level.
 * Timelines are built by hand from numbered bars with beat times, so each expected text can be
 * traced against known beat seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tonvel_ui/core/status_texts.hpp"

using namespace tonvel_ui::core;
using tonvel_bridge::EngineStatistics;
using tonvel_bridge::Timeline;
using tonvel_bridge::TimelineBar;
using tonvel_design::core::ColorToken;

namespace {

// A bar with its number, its start in seconds and its beat times; the other TimelineBar fields
// keep their defaults.
TimelineBar status_bar_at(std::int64_t number, double at, std::vector<double> beats) {
  TimelineBar bar;
  bar.number = number;
  bar.at_sec = at;
  bar.beat_sec = std::move(beats);
  return bar;
}

// Two bars of four half-second beats, the second numbered as the timeline
// says (not by its index).
Timeline two_bars(std::int64_t second_number = 2) {
  Timeline t;
  t.bars = {status_bar_at(1, 0, {0, 0.5, 1.0, 1.5}), status_bar_at(second_number, 2, {2.0, 2.5, 3.0, 3.5})};
  return t;
}

}  // namespace

TEST(BarBeat, FindsTheBarAndBeatAtAPosition) {
  struct Case {
    double position;
    const char* text;
  };
  // 0.75 s falls in beat 2 of bar 1 (0.5 … 1.0). 1.9999999995 reads as 2.1, so a position a hair
  // before a beat counts as on it, while 1.99 is still 1.4. Times before 0 read 1.1, and times
  // past the last beat stay on 2.4.
  const Case cases[] = {
      {0.75, "1.2"},          {1.9999999995, "2.1"}, {1.99, "1.4"}, {0, "1.1"}, {-3, "1.1"},
      {3.6, "2.4"},           {100, "2.4"},          {2.0, "2.1"},  {0.5, "1.2"},
  };
  const std::optional<Timeline> timeline = two_bars();
  for (const Case& c : cases) EXPECT_EQ(bar_beat(c.position, timeline), c.text) << c.position;
}

TEST(BarBeat, UsesTheTimelinesNumbersAndSurvivesMissingData) {
  EXPECT_EQ(bar_beat(2.6, two_bars(17)), "17.2");
  EXPECT_EQ(bar_beat(1, std::nullopt), "\u2013.\u2013");
  EXPECT_EQ(bar_beat(1, Timeline{}), "\u2013.\u2013");
  // A first bar that starts late: positions before it read its first beat.
  Timeline late;
  // Bar 5 starts at 4 s with beats at 4 and 5, and bar 6 starts at 6 s with no beat times.
  // position_value adds the time as minutes, seconds and milliseconds: 41.25 s reads 0:41.250.
  late.bars = {status_bar_at(5, 4, {4, 5}), status_bar_at(6, 6, {})};
  EXPECT_EQ(bar_beat(1, late), "5.1");
  // A bar without beat times reads beat 1.
  EXPECT_EQ(bar_beat(7, late), "6.1");
  EXPECT_EQ(position_value(41.25, late), "bar 6.1, 0:41.250");
}

TEST(RunStateBadge, ChoosesTextColourAndSpinner) {
  struct Case {
    BadgeInput input;
    BadgeFace face;
  };
  // Ready with 4 in the second field against 3 in the third reads Edited. A rendering percentage
  // drops its fraction (0.999 gives 99 %), shows 125 % as it is, and shows NaN as 0 %.
  const Case cases[] = {
      {{RunState::idle(), 0, -1, false}, {"Idle", ColorToken::textTertiary, false}},
      {{RunState::compiling(), 1, 0, true}, {"Compiling", ColorToken::accent, true}},
      {{RunState::ready(), 3, 3, true}, {"Ready", ColorToken::ok, false}},
      {{RunState::ready(), 4, 3, true}, {"Edited", ColorToken::warning, false}},
      {{RunState::playing(), 3, 3, true}, {"Playing", ColorToken::wave, false}},
      {{RunState::playing(), 3, 2, false}, {"Playing last valid", ColorToken::warning, false}},
      {{RunState::rendering(0.42), 3, 3, true}, {"Rendering 42 %", ColorToken::accent, true}},
      {{RunState::rendering(0.999), 3, 3, true}, {"Rendering 99 %", ColorToken::accent, true}},
      {{RunState::rendering(1.0), 3, 3, true}, {"Rendering 100 %", ColorToken::accent, true}},
      {{RunState::rendering(1.25), 3, 3, true}, {"Rendering 125 %", ColorToken::accent, true}},
      {{RunState::rendering(std::nan("")), 3, 3, true}, {"Rendering 0 %", ColorToken::accent, true}},
      {{RunState::failed(), 3, 2, false}, {"Failed", ColorToken::danger, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(run_state_badge(c.input), c.face) << c.face.text;
}

TEST(StatusBarTexts, EngineLineAndOverruns) {
  EngineStatistics stats;
  // The engine line shows while running, or once any callback has been counted, even after a stop;
  // overruns have no text while their count is 0.
  EXPECT_FALSE(shows_engine_line(false, stats));
  EXPECT_TRUE(shows_engine_line(true, stats));
  stats.callbacks = 1;
  EXPECT_TRUE(shows_engine_line(false, stats));  // stays after a stop
  stats.p99_micros = 412;
  stats.active_voices = 12;
  EXPECT_EQ(engine_line(stats), "callback p99 412 \u00B5s \u00B7 12 voices");
  EXPECT_EQ(overruns_text(stats), std::nullopt);
  stats.overruns = 3;
  EXPECT_EQ(overruns_text(stats), "3 overruns");
}

TEST(StatusBarTexts, SummaryAndMonitorLevel) {
  EXPECT_EQ(piece_summary(std::nullopt), std::nullopt);
  Timeline t;
  t.tracks.resize(3);
  t.duration_sec = 12;
  // 12 s reads 0:12.000 and 92.5 s reads 1:32.500; the key is appended only once it is set.
  EXPECT_EQ(piece_summary(t), "3 tracks \u00B7 0:12.000");
  t.tracks.resize(5);
  t.duration_sec = 92.5;
  t.key = "C major";
  EXPECT_EQ(piece_summary(t), "5 tracks \u00B7 1:32.500 \u00B7 C major");

  // -60 reads as −∞ dB, levels of 0 and above carry a plus, and one decimal is kept, so -12.53
  // reads -12.5.
  EXPECT_EQ(monitor_text(-6), "-6.0 dB");
  EXPECT_EQ(monitor_text(-12.53), "-12.5 dB");
  EXPECT_EQ(monitor_text(-60), "-\u221E dB");
  EXPECT_EQ(monitor_text(0), "+0.0 dB");
}
