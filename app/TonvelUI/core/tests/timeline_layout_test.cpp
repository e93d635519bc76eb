#include "tonvel_ui/core/studio/timeline_layout.hpp"

#include <gtest/gtest.h>

#include "studio_fixtures.hpp"

namespace tonvel_ui::core {
namespace {

namespace fx = studio_fixtures;

TEST(TimelineGeometry, ScrollIsLimitedToTheContent) {
  const std::vector<double> heights{76, 76, 120};
  struct Case {
    double width;
    double height;
    double scroll;
    TimelineLayout want;
  };
  const Case cases[] = {
      {1000, 226, 0, {812, 200, 272, 72, 0}},
      {1000, 226, 500, {812, 200, 272, 72, 72}},   // the stored scroll is kept
      {1000, 626, 40, {812, 600, 272, 0, 0}},     // everything fits
      {100, 20, 10, {0, 0, 272, 272, 10}},        // narrower than the header
  };
  for (const Case& c : cases) {
    const TimelineLayout got = TimelineLayout::make(c.width, c.height, heights, c.scroll);
    EXPECT_EQ(got.lane_width, c.want.lane_width);
    EXPECT_EQ(got.viewport_height, c.want.viewport_height);
    EXPECT_EQ(got.content_height, c.want.content_height);
    EXPECT_EQ(got.max_scroll, c.want.max_scroll);
    EXPECT_EQ(got.effective_scroll, c.want.effective_scroll) << c.scroll;
  }
}

TEST(TimelineGeometry, LaneHeightsComeFromTheStudioByName) {
  tonvel_project::StudioState studio;
  studio.track_heights["Bass"] = 36;
  const tonvel_bridge::Timeline timeline = fx::piece(2, {fx::track(0, "Keys"), fx::track(1, "Bass")});
  EXPECT_EQ(lane_heights(studio, timeline), (std::vector<double>{76, 36}));
}

TEST(LaneTap, ClicksSelectTheTrackUnderThePointer) {
  const tonvel_bridge::Timeline timeline = fx::piece(2, {fx::track(3, "Keys"), fx::track(7, "Bass")});
  const std::vector<double> heights{76, 76};
  const TimeAxis axis{100, 0};
  struct Case {
    double y;
    double scroll;
    std::optional<std::int64_t> id;
  };
  const Case cases[] = {
      {86, 0, 7},      // 10 points into the second lane
      {75.9, 0, 3},
      {20, 60, 7},
      {152, 0, std::nullopt},  // below the last lane
  };
  for (const Case& c : cases) {
    const auto got = tap(timeline, heights, axis, 50, c.y, c.scroll, false, "main.tonvel");
    EXPECT_EQ(got ? std::optional(got->track) : std::nullopt, c.id) << c.y;
    if (got) {
      EXPECT_EQ(got->reveal, std::nullopt);
    }
  }
}

TEST(LaneTap, DoubleClicksRevealTheNoteOnTopOrTheTrack) {
  // Pitches 60 … 64 in a 76-point lane: 60 centred 60.67 points down, 64
  // at 15.33; the two notes at 62 overlap from 1 to 1.5 s.
  tonvel_bridge::TimelineTrack keys = fx::track(
      0, "Keys", {fx::note(0, 0, 1, 60), fx::note(1, 1, 2, 62), fx::note(2, 1, 1.5, 62), fx::note(3, 2, 3, 64)});
  const tonvel_bridge::Timeline timeline = fx::piece(2, {keys});
  const std::vector<double> heights{76};
  const TimeAxis axis{100, 0};
  const auto reveal = [&](double x, double y) {
    return tap(timeline, heights, axis, x, y, 0, true, "main.tonvel")->reveal;
  };
  EXPECT_EQ(reveal(50, 60.67), (RevealTarget{"main.tonvel", 100, 105}));
  // Overlapping notes: the later one in the list, drawn on top.
  EXPECT_EQ(reveal(120, 38), (RevealTarget{"main.tonvel", 120, 125}));
  EXPECT_EQ(reveal(170, 38), (RevealTarget{"main.tonvel", 110, 115}));
  // Within the tolerance of a pitch step (76 / 6 points) ...
  EXPECT_EQ(reveal(250, 15.33 + 12), (RevealTarget{"main.tonvel", 130, 135}));
  // ... but not further, and never between notes: the track's definition.
  EXPECT_EQ(reveal(250, 15.33 + 13), (RevealTarget{"main.tonvel", 40, 40}));
  EXPECT_EQ(reveal(350, 38), (RevealTarget{"main.tonvel", 40, 40}));
  // A track without notes reveals its definition.
  const tonvel_bridge::Timeline empty = fx::piece(1, {fx::track(4, "Pad")});
  EXPECT_EQ(tap(empty, heights, axis, 10, 10, 0, true, "src/main.tonvel")->reveal,
            (RevealTarget{"src/main.tonvel", 44, 44}));
}

TEST(LaneTap, NoteCentresFollowThePitchRange) {
  const tonvel_bridge::TimelineTrack keys = fx::track(0, "Keys", {fx::note(0, 0, 1, 60), fx::note(1, 0, 1, 64)});
  EXPECT_NEAR(note_centre(keys, 76, 64), 4 + 68.0 / 6, 1e-12);
  EXPECT_NEAR(note_centre(keys, 76, 60), 4 + 68.0 * 5 / 6, 1e-12);
  // One pitch: the middle of the lane.
  const tonvel_bridge::TimelineTrack one = fx::track(0, "One", {fx::note(0, 0, 1, 50)});
  EXPECT_NEAR(note_centre(one, 76, 50), 38, 1e-12);
}

}  // namespace
}  // namespace tonvel_ui::core
