#include "tonvel_ui/core/studio/timeline_gestures.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "studio_fixtures.hpp"

namespace tonvel_ui::core {
namespace {

namespace fx = studio_fixtures;
using RulerKind = RulerAction::Kind;

// 100 points per second with a second of room before 0: x 100 is 0 s.
constexpr TimeAxis kRulerAxis{100, -1};

TEST(RulerDrag, ClicksAndDragsSeek) {
  RulerDrag drag;
  EXPECT_EQ(drag.change(kRulerAxis, 350, 350, false), (RulerAction{RulerKind::seek, 2.5, 2.5}));
  EXPECT_EQ(drag.change(kRulerAxis, 350, 420, false), (RulerAction{RulerKind::seek, 3.2, 3.2}));
  // Left of time 0 seeks to 0.
  EXPECT_EQ(drag.change(kRulerAxis, 350, 20, false), (RulerAction{RulerKind::seek, 0, 0}));
  EXPECT_EQ(drag.anchor(), std::nullopt);
}

TEST(RulerDrag, ShiftDragsSetTheCycleFromTheDragsStart) {
  RulerDrag drag;
  // A Shift-click without movement changes nothing, but anchors.
  EXPECT_EQ(drag.change(kRulerAxis, 600, 600, true), RulerAction{});
  EXPECT_EQ(drag.anchor(), 5.0);
  // Leftwards from 5 s to 3 s: the range 3 … 5.
  const RulerAction left = drag.change(kRulerAxis, 600, 400, true);
  EXPECT_EQ(left.kind, RulerKind::cycle);
  EXPECT_NEAR(left.start, 3, 1e-12);
  EXPECT_NEAR(left.end, 5, 1e-12);
  // 0.02 s or less is no range.
  EXPECT_EQ(drag.change(kRulerAxis, 600, 602, true), RulerAction{});
  EXPECT_EQ(drag.change(kRulerAxis, 600, 603, true).kind, RulerKind::cycle);
  // Shift released mid-drag: seeks; pressed again: the anchor holds.
  EXPECT_EQ(drag.change(kRulerAxis, 600, 700, false).kind, RulerKind::seek);
  EXPECT_NEAR(drag.change(kRulerAxis, 600, 800, true).end, 7, 1e-12);
  drag.end();
  EXPECT_EQ(drag.anchor(), std::nullopt);
}

TEST(RulerDrag, ShiftPressedMidDragAnchorsAtTheDragsStart) {
  RulerDrag drag;
  EXPECT_EQ(drag.change(kRulerAxis, 200, 300, false).kind, RulerKind::seek);
  const RulerAction range = drag.change(kRulerAxis, 200, 500, true);
  EXPECT_EQ(range.kind, RulerKind::cycle);
  EXPECT_NEAR(range.start, 1, 1e-12);
  EXPECT_NEAR(range.end, 4, 1e-12);
  // A drag that began left of 0 anchors at 0.
  RulerDrag early;
  EXPECT_EQ(early.change(kRulerAxis, 10, 300, true), (RulerAction{RulerKind::cycle, 0, 2}));
}

TEST(RulerDrag, AccessibleStepIsTheFirstBar) {
  EXPECT_DOUBLE_EQ(ruler_step(fx::regular_bars(3, 3, 0.4)), 1.2);
  EXPECT_EQ(ruler_step({}), 2);
  EXPECT_EQ(ruler_step(fx::regular_bars(1, 4, 0.5, 4, 0.5)), 1.5);
}

TEST(Wheel, NotchesAreTenPointsAndPreciseDeltasAsGiven) {
  EXPECT_EQ(normalise_wheel({0, 0}, {0, 120}), (WheelDelta{0, 10}));
  EXPECT_EQ(normalise_wheel({0, 0}, {-240, 60}), (WheelDelta{-20, 5}));
  EXPECT_EQ(normalise_wheel({3, -7.5}, {0, 120}), (WheelDelta{3, -7.5}));
}

TEST(Wheel, ScrollsTheLanesOrTheAxisOrZooms) {
  const TimelineScroll start{{100, 2}, 50};
  struct Case {
    const char* what;
    WheelDelta delta;
    WheelModifiers mods;
    TimelineScroll want;
  };
  const double e = std::exp(1.0);
  const Case cases[] = {
      {"vertical scrolls the lanes", {0, 20}, {}, {{100, 2}, 30}},
      {"not below 0", {0, 80}, {}, {{100, 2}, 0}},
      {"not past the content", {0, -500}, {}, {{100, 2}, 120}},
      {"a tie counts as vertical", {10, -10}, {}, {{100, 2}, 60}},
      {"horizontal scrolls the axis", {50, 10}, {}, {{100, 1.5}, 50}},
      {"shift turns the wheel", {0, 50}, {false, false, true}, {{100, 1.5}, 50}},
      {"shift with a horizontal wheel", {-30, 10}, {false, false, true}, {{100, 2.3}, 50}},
      {"ctrl zooms by e^(dy/100)", {0, 100}, {true, false, false}, {{100 * e, 2 + 100 / 100.0 - 100 / (100 * e)}, 50}},
      {"alt zooms too", {0, -100}, {false, true, false}, {{100 / e, 2 + 1 - 100 / (100 / e)}, 50}},
      // The desktop reports Alt+wheel as a horizontal turn.
      {"alt's horizontal turn zooms", {100, 0}, {false, true, false}, {{100 * e, 2 + 1 - 1 / e}, 50}},
  };
  for (const Case& c : cases) {
    const TimelineScroll got = scroll(start, c.delta, c.mods, 100, 120);
    EXPECT_NEAR(got.axis.points_per_second, c.want.axis.points_per_second, 1e-9) << c.what;
    EXPECT_NEAR(got.axis.origin, c.want.axis.origin, 1e-9) << c.what;
    EXPECT_EQ(got.scroll_y, c.want.scroll_y) << c.what;
  }
  // Horizontal scrolling at the lowest origin goes no further left.
  EXPECT_EQ(scroll({{100, -1}, 0}, {40, 0}, {}, 0, 0).axis.origin, -1);
  // A stored scroll beyond a shrunken content comes back within it.
  EXPECT_EQ(scroll({{100, 0}, 500}, {0, 5}, {}, 0, 100).scroll_y, 100);
}

TEST(Wheel, PinchZoomsByOnePlusTheMagnification) {
  const TimeAxis axis = pinch({100, 2}, 0.5, 300);
  EXPECT_NEAR(axis.points_per_second, 150, 1e-12);
  EXPECT_NEAR(axis.seconds(300), 5, 1e-12);
}

TEST(LaneResize, FollowsThePointerFromTheHeightAtTheStart) {
  LaneResize resize;
  // Under a point of movement nothing changes.
  EXPECT_EQ(resize.change("Bass", 76, 0, 0.5), std::nullopt);
  EXPECT_EQ(resize.change("Bass", 76, 0, 30), 106);
  // The model has stored 106 by now; the drag still counts from 76.
  EXPECT_EQ(resize.change("Bass", 106, 0, -100), -24);
  EXPECT_EQ(resize.track(), "Bass");
  // Once begun, a return to the start is a change too.
  EXPECT_EQ(resize.change("Bass", 36, 0.2, 0), 76);
  resize.end();
  EXPECT_EQ(resize.track(), std::nullopt);
  // A drag on another track's strip starts from that track's height.
  EXPECT_EQ(resize.change("Keys", 120, 0, 10), 130);
  EXPECT_EQ(resize.change("Lead", 50, 0, 10), 60);
}

}  // namespace
}  // namespace tonvel_ui::core
