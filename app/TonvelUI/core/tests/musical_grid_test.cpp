#include "tonvel_ui/core/studio/musical_grid.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "studio_fixtures.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_bridge::Ratio;
using tonvel_bridge::TimelineBar;
namespace fx = studio_fixtures;

// 4/4 bars of 0.5-second beats: bar 1 at 0 s, bar 2 at 2 s.
std::vector<TimelineBar> two_bars() { return fx::regular_bars(2); }

TEST(SnapMode, RawValuesAndTitlesFollowTheTable) {
  EXPECT_EQ(snap_mode_from_raw("quarter"), SnapMode::quarter);
  EXPECT_EQ(snap_mode_from_raw("triplet"), SnapMode::triplet);
  EXPECT_EQ(title(SnapMode::half), "1/2 beat");
  EXPECT_EQ(raw_value(SnapMode::off), "off");
  // Titles, other cases and the empty text are not raw values.
  for (const char* text : {"Quarter", "1/4 beat", "", "BAR", " bar"}) EXPECT_EQ(snap_mode_from_raw(text), std::nullopt) << text;
}

TEST(MusicalGrid, BarIndexIsTheLastBarStartingAtOrBefore) {
  const auto bars = two_bars();
  const MusicalGrid grid(bars);
  struct Case {
    double t;
    std::size_t bar;
  };
  for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{1.999999999, 0}, Case{2, 1}, Case{100, 1}})
    EXPECT_EQ(grid.bar_index(c.t), c.bar) << c.t;
  // No tolerance: a hair before the bar line is still the bar before.
  EXPECT_EQ(grid.bar_index(2 - 1e-12), 0u);
  EXPECT_EQ(MusicalGrid().bar_index(1), std::nullopt);
}

TEST(MusicalGrid, FreePositionsRoundToTicksOfTheBeat) {
  const auto bars = two_bars();
  const MusicalGrid grid(bars);
  struct Case {
    double t;
    Ratio want;
  };
  const Case cases[] = {
      {0.75, Ratio{3, 8}},   // 1/4 × (960 + 480) / 960
      {-1, Ratio{0, 1}},     // before the first bar
      {0.25, Ratio{1, 8}},   // exactly half a beat
      {2.5, Ratio{5, 4}},    // second beat of bar 2
      {0, Ratio{0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid.position(c.t), c.want) << c.t;
  // A fraction that lands on k + 0.5 ticks rounds away from zero (not to
  // even): 2.5 ticks of a 0.5-second beat are 2.5 / 1920 s, 3 ticks.
  EXPECT_EQ(grid.position(2.5 / 1920), (Ratio{1, 1280}));
  // 100 beats past the last beat's start count 64 beats at most.
  EXPECT_EQ(grid.position(3.5 + 100 * 0.5), (Ratio{71, 4}));
  EXPECT_EQ(MusicalGrid().position(3), Ratio::zero());
}

TEST(MusicalGrid, BeatBoundsFallBackInOrder) {
  auto bars = fx::regular_bars(2);
  // The last bar lists one beat: its beat is half a second.
  bars[1].beat_sec = {2};
  const MusicalGrid grid(bars);
  EXPECT_EQ(grid.beat_bounds(0, 1), (std::pair{0.5, 1.0}));   // next beat
  EXPECT_EQ(grid.beat_bounds(0, 3), (std::pair{1.5, 2.0}));   // next bar
  EXPECT_EQ(grid.beat_bounds(1, 0), (std::pair{2.0, 2.5}));   // fallback
  const auto four = fx::regular_bars(1);
  EXPECT_EQ(MusicalGrid(four).beat_bounds(0, 3), (std::pair{1.5, 2.0}));  // the beat before's length
  // Beats listed at one time get the minimum span.
  auto flat = fx::regular_bars(1);
  flat[0].beat_sec = {0, 0};
  const auto [start, end] = MusicalGrid(flat).beat_bounds(0, 0);
  EXPECT_EQ(end - start, MusicalGrid::kMinBeatSpan);
}

TEST(MusicalGrid, NearestLineKeepsTheEarlierOnTies) {
  const auto bars = two_bars();
  const MusicalGrid grid(bars);
  struct Case {
    double t;
    SnapMode mode;
    GridLine want;
  };
  const Case cases[] = {
      // Halfway between the quarter-beat lines at 0.125 and 0.25.
      {0.1875, SnapMode::quarter, {0.125, Ratio{1, 16}}},
      // Halfway between the bar starts: the earlier bar.
      {1.0, SnapMode::bar, {0, Ratio{0, 1}}},
      {1.1, SnapMode::bar, {2, Ratio{1, 1}}},
      {-3, SnapMode::beat, {0, Ratio{0, 1}}},
      {0.7, SnapMode::half, {0.75, Ratio{3, 8}}},
      // Past the last subdivision of the last bar: that subdivision.
      {50, SnapMode::beat, {3.5, Ratio{7, 4}}},
      {50, SnapMode::bar, {2, Ratio{1, 1}}},
      // Bar 2's start is nearer than bar 1's last beat.
      {1.76, SnapMode::beat, {2, Ratio{1, 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid.nearest_line(c.t, c.mode), c.want) << c.t;
  EXPECT_EQ(grid.nearest_line(1, SnapMode::off), std::nullopt);
  EXPECT_EQ(MusicalGrid().nearest_line(1, SnapMode::beat), std::nullopt);
}

TEST(MusicalGrid, TripletLinesLieAtExactThirds) {
  const auto bars = two_bars();
  const MusicalGrid grid(bars);
  // One third into the first beat: 1/12 of a whole note, never a tick value.
  const auto third = grid.nearest_line(0.5 / 3, SnapMode::triplet);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->position, (Ratio{1, 12}));
  EXPECT_DOUBLE_EQ(third->seconds, 0.5 / 3);
  EXPECT_EQ(grid.nearest_line(0.5 + 0.34, SnapMode::triplet)->position, (Ratio{5, 12}));
}

TEST(MusicalGrid, SnappedLengthsArePositive) {
  const auto bars = two_bars();
  const MusicalGrid grid(bars);
  EXPECT_EQ(grid.length(Ratio{1, 4}, 1.05, SnapMode::beat), (Ratio{1, 4}));
  EXPECT_EQ(grid.length(Ratio{1, 4}, 0.6, SnapMode::off), (Ratio{1, 20}));
  // The snapped end equals the start: a note cannot shrink to nothing.
  EXPECT_EQ(grid.length(Ratio{1, 4}, 0.55, SnapMode::beat), std::nullopt);
  EXPECT_EQ(grid.length(Ratio{1, 2}, 0.2, SnapMode::beat), std::nullopt);
  // Without bars no mode snaps; a free end is 0, positive only after a
  // negative start.
  const MusicalGrid empty;
  for (const auto& row : kSnapModes) {
    if (row.mode == SnapMode::off) continue;
    EXPECT_EQ(empty.length(Ratio{0, 1}, 3, row.mode), std::nullopt);
  }
  EXPECT_EQ(empty.length(Ratio{1, 4}, 3, SnapMode::off), std::nullopt);
  EXPECT_EQ(empty.length(Ratio{-1, 4}, 3, SnapMode::off), (Ratio{1, 4}));
}

TEST(MusicalGrid, ABarWithoutBeatsIsRefused) {
  auto bars = fx::regular_bars(3);
  bars[1].beat_sec.clear();
  const MusicalGrid grid(bars);
  EXPECT_TRUE(grid.refused());
  EXPECT_TRUE(grid.bars().empty());
  // Every operation answers as without bars, and nothing reads past a list.
  EXPECT_EQ(grid.bar_index(2.5), std::nullopt);
  EXPECT_EQ(grid.position(2.5), Ratio::zero());
  EXPECT_EQ(grid.nearest_line(2.5, SnapMode::quarter), std::nullopt);
  EXPECT_EQ(grid.length(Ratio{0, 1}, 2.5, SnapMode::beat), std::nullopt);
}

TEST(MusicalGrid, MetreAndTempoComeFromEachBar) {
  // A 3/8 bar of 0.25-second beats after a 4/4 bar.
  auto bars = fx::regular_bars(1);
  TimelineBar bar;
  bar.number = 2;
  bar.at_sec = 2;
  bar.beats = 3;
  bar.beat_sec = {2, 2.25, 2.5};
  bar.position = Ratio{1, 1};
  bar.beat = Ratio{1, 8};
  bars.push_back(bar);
  const MusicalGrid grid(bars);
  EXPECT_EQ(grid.position(2.375), (Ratio{19, 16}));
  EXPECT_EQ(grid.nearest_line(2.6, SnapMode::beat)->position, (Ratio{5, 4}));
  // A non-finite time lands in the first bar without reading past it.
  EXPECT_EQ(grid.position(std::nan("")), Ratio::zero());
}

}  // namespace
}  // namespace tonvel_ui::core
