#include "tonvel_ui/core/studio/studio_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace tonvel_ui::core {
namespace {

TEST(StudioFit, FitsTheWholeCompositionOnce) {
  struct Case {
    double duration;
    double width;
    double pps;
    double origin;
  };
  const Case cases[] = {
      {10, 1200, 95.128, -0.2},
      {7200, 1200, 4, -144},      // two hours: the least zoom
      {0.001, 1200, 96000, -0.00002},  // a millisecond: the most
  };
  for (const Case& c : cases) {
    StudioView view;
    EXPECT_TRUE(view.fit(c.duration, c.width, false));
    EXPECT_NEAR(view.axis.points_per_second, c.pps, 1e-9) << c.duration;
    EXPECT_NEAR(view.axis.origin, c.origin, 1e-12) << c.duration;
    EXPECT_TRUE(view.fitted);
  }
}

TEST(StudioFit, LaterFitsNeedForce) {
  StudioView view;
  ASSERT_TRUE(view.fit(10, 1200, false));
  // A recompile with a longer piece keeps the user's zoom ...
  EXPECT_FALSE(view.fit(20, 1200, false));
  EXPECT_NEAR(view.axis.points_per_second, 95.128, 1e-9);
  // ... the Fit button refits.
  EXPECT_TRUE(view.fit(20, 1200, true));
  EXPECT_NEAR(view.axis.points_per_second, 47.564, 1e-9);
}

TEST(StudioFit, NothingToFitLeavesTheAxisAndTheFlag) {
  struct Case {
    std::optional<double> duration;
    double width;
  };
  const Case cases[] = {{std::nullopt, 1200}, {0, 1200}, {-3, 1200}, {std::nan(""), 1200}, {10, 288}, {10, std::nan("")}};
  for (const Case& c : cases) {
    StudioView view;
    EXPECT_FALSE(view.fit(c.duration, c.width, true));
    EXPECT_EQ(view.axis, TimeAxis::initial());
    EXPECT_FALSE(view.fitted);
  }
  // 289 points is wide enough.
  StudioView view;
  EXPECT_TRUE(view.fit(10, 289, false));
}

TEST(StudioZoomSlider, KeepsThePlayheadOrTheLeftEdge) {
  StudioView view;
  view.axis = {100, 2};
  // The playhead at 5 s sits at x 300; after zooming it still does.
  view.zoom_to(std::log(400.0), 5);
  EXPECT_NEAR(view.axis.points_per_second, 400, 1e-9);
  EXPECT_NEAR(view.axis.x(5), 300, 1e-9);
  // A playhead left of the view: the left edge keeps its time.
  view.zoom_to(std::log(50.0), 1);
  EXPECT_NEAR(view.axis.origin, view.axis.seconds(0), 1e-12);
  EXPECT_NEAR(view.axis.seconds(0), 4.25, 1e-9);
  // The slider's ends are the zoom range's.
  view.zoom_to(kZoomSliderMax, 0);
  EXPECT_NEAR(view.axis.points_per_second, 96000, 1e-6);
  view.zoom_to(kZoomSliderMin, 0);
  EXPECT_NEAR(view.axis.points_per_second, 4, 1e-12);
}

TEST(StudioFollow, PagesWithThePlayheadOnlyWhilePlaying) {
  const auto at = [](double origin) {
    StudioView view;
    view.axis = {100, origin};
    return view;
  };
  // 100 points per second over 1012 points of lanes: 10.12 s visible.
  struct Case {
    double origin;
    double position;
    bool playing;
    std::optional<double> width;
    double want;
  };
  const Case cases[] = {
      {0, 9.917, true, 1200, 0},                  // not yet past 98 % (9.9176 s)
      {0, 9.92, true, 1200, 9.92 - 0.506},        // past: paged
      {0, 9.92, true, std::nullopt, 9.92 - 0.506},  // before layout: 1012
      {5, 3, true, 1200, 3 - 0.506},              // seeking back before the view
      {0, 50, false, 1200, 0},                    // paused: never moves
      {0, 1.97, true, 300, 1.97 - 0.1},           // narrow: at least 200 points
  };
  for (const Case& c : cases) {
    StudioView view = at(c.origin);
    view.follow(c.position, c.playing, c.width);
    EXPECT_NEAR(view.axis.origin, c.want, 1e-9) << c.position;
  }
}

TEST(StudioZoomText, ReadsSamplesOrMillisecondsPerPoint) {
  struct Case {
    double pps;
    std::optional<std::int64_t> rate;
    const char* want;
  };
  const Case cases[] = {
      {96000, 48000, "0.5 samples/pt"},
      {50, 48000, "20 ms/pt"},
      {400, 48000, "2.50 ms/pt"},
      {100, 48000, "10 ms/pt"},           // whole milliseconds up to 100 pt/s
      {101, 48000, "9.90 ms/pt"},
      {12000, 48000, "0.08 ms/pt"},       // 4 samples per point: still time
      {12001, 48000, "4.0 samples/pt"},
      {96000, 96000, "1.0 samples/pt"},
      {90, std::nullopt, "11 ms/pt"},     // nothing compiled: 48 kHz
      {24000, std::nullopt, "2.0 samples/pt"},
  };
  for (const Case& c : cases) EXPECT_EQ(zoom_text(c.pps, c.rate), c.want) << c.pps;
  EXPECT_EQ(zoom_accessible_value(95.999), "95 points per second");
  EXPECT_EQ(zoom_accessible_value(96000), "96000 points per second");
}

TEST(TimeAxisGestures, ZoomKeepsTheTimeUnderThePointer) {
  const TimeAxis axis{100, 2};
  // e^(0.01 × 100) = e.
  const TimeAxis zoomed = axis.zoomed(std::exp(1.0), 250);
  EXPECT_NEAR(zoomed.points_per_second, 100 * std::exp(1.0), 1e-9);
  EXPECT_NEAR(zoomed.seconds(250), axis.seconds(250), 1e-12);
  // A pinch of 0.5 multiplies by 1.5.
  EXPECT_NEAR(axis.zoomed(1.5, 0).points_per_second, 150, 1e-12);
  // The range holds; over the header the left edge stays.
  EXPECT_EQ(axis.zoomed(1e9, 0).points_per_second, 96000);
  EXPECT_EQ(axis.zoomed(1e-9, 0).points_per_second, 4);
  EXPECT_NEAR(axis.zoomed(2, -40).origin, 2, 1e-12);
  // Zooming out near the start stops at a second before it.
  EXPECT_EQ((TimeAxis{100, 0}).zoomed(0.1, 500).origin, -1);
}

TEST(TimeAxisGestures, ScrollStopsASecondBeforeTheStart) {
  EXPECT_NEAR((TimeAxis{100, 2}).scrolled(50).origin, 1.5, 1e-12);
  EXPECT_NEAR((TimeAxis{100, 2}).scrolled(-50).origin, 2.5, 1e-12);
  EXPECT_EQ((TimeAxis{100, -1}).scrolled(10).origin, -1);
}

}  // namespace
}  // namespace tonvel_ui::core
