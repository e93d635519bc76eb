/*
 * Tests PlotArea, the rectangle left for a plot inside a view: how insets shape it, the frame it
 * draws, the guide lines with their labels, and the frequency label text. Guides take a fraction t
 * of the area, measured from the left for vertical lines and from the bottom for horizontal ones,
 * and are drawn only for t within a small tolerance of 0 to 1. Each test reads back the ops of a
 * td::DisplayList to check positions, colours and fonts.
 */
#include "tonvel_ui/core/plot_area.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {
namespace {

using td::test_support::ops_of;

TEST(PlotArea, InsetsAndTheSmallestArea) {
  // The default insets leave 46 left, 6 top, 8 right (400 − 46 − 346) and 20 bottom (300 − 6 −
  // 274); the filter insets take 16 at the top and 16 at the bottom.
  EXPECT_EQ(PlotArea::inside(400, 300).rect, (td::RectF{46, 6, 346, 274}));
  EXPECT_EQ(PlotArea::inside(400, 300, kFilterPlotInsets).rect, (td::RectF{46, 16, 346, 268}));
  // A view too small for the insets still yields a 1 × 1 area at the inset origin, never an empty
  // or negative one.
  EXPECT_EQ(PlotArea::inside(10, 10).rect, (td::RectF{46, 6, 1, 1}));
}

TEST(PlotArea, FrameIsAWellFillAndAHairlineOutline) {
  // The frame is a 35% well-coloured fill of the rectangle followed by a 1-point hairline stroke
  // of the same rectangle.
  const PlotArea area{{10, 20, 100, 50}};
  td::DisplayList list;
  area.frame(list, td::Appearance::dark);
  ASSERT_EQ(list.size(), 2u);
  const auto fill = ops_of<td::FillOp>(list);
  ASSERT_EQ(fill.size(), 1u);
  EXPECT_EQ(fill[0].shape.rect, area.rect);
  EXPECT_EQ(fill[0].color, td::with_opacity(td::color(td::ColorToken::well, td::Appearance::dark), 0.35));
  const auto outline = ops_of<td::PathStrokeOp>(list);
  ASSERT_EQ(outline.size(), 1u);
  td::Path rect;
  rect.add_rect(area.rect);
  EXPECT_EQ(outline[0].path, rect);
  EXPECT_EQ(outline[0].style.width, 1);
  EXPECT_EQ(outline[0].color, td::color(td::ColorToken::hairline, td::Appearance::dark));
}

TEST(PlotArea, GuidesAndTheirLabels) {
  const PlotArea area{{46, 6, 200, 100}};
  const td::Appearance light = td::Appearance::light;
  struct Case {
    const char* what;
    bool vertical;
    double t;
    bool strong;
    bool drawn;
    td::PointF from;
    td::PointF to;
  };
  // On the 200 × 100 area at (46, 6): vertical t = 0.25 gives x = 46 + 50 = 96; horizontal t =
  // 0.25 from the bottom gives y = 106 − 25 = 81; t = 1.0005 gives x = 246.1 and is still drawn,
  // while 1.002, −0.002 and NaN draw nothing.
  const Case cases[] = {
      {"vertical at a quarter", true, 0.25, true, true, {96, 6}, {96, 106}},
      {"horizontal at a quarter from the bottom", false, 0.25, false, true, {46, 81}, {246, 81}},
      {"just past the end is still drawn", true, 1.0005, false, true, {246.1, 6}, {246.1, 106}},
      {"further out is not", true, 1.002, false, false, {}, {}},
      {"nor before the start", false, -0.002, false, false, {}, {}},
      {"NaN is not", false, std::numeric_limits<double>::quiet_NaN(), false, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    td::DisplayList list;
    if (c.vertical) {
      area.vertical_line(list, light, c.t, "x", c.strong);
    } else {
      area.horizontal_line(list, light, c.t, "x", c.strong);
    }
    if (!c.drawn) {
      EXPECT_TRUE(list.empty());
      continue;
    }
    const auto lines = ops_of<td::PathStrokeOp>(list);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].path.points().size(), 2u);
    EXPECT_NEAR(lines[0].path.points()[0].x, c.from.x, 1e-9);
    EXPECT_NEAR(lines[0].path.points()[0].y, c.from.y, 1e-9);
    EXPECT_NEAR(lines[0].path.points()[1].x, c.to.x, 1e-9);
    EXPECT_NEAR(lines[0].path.points()[1].y, c.to.y, 1e-9);
    EXPECT_EQ(lines[0].color, td::color(c.strong ? td::ColorToken::gridMajor : td::ColorToken::gridMinor, light));
    const auto labels = ops_of<td::AnchoredTextOp>(list);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].font, PlotArea::kLabelFont);
    EXPECT_EQ(labels[0].color, td::color(td::ColorToken::textTertiary, light));
    if (c.vertical) {
      // Centred under the line, its top 3 points below the area.
      EXPECT_EQ(labels[0].anchor, td::TextAnchor::topCentre);
      EXPECT_NEAR(labels[0].at.x, c.from.x, 1e-9);
      // 106 (the area's bottom) plus 3.
      EXPECT_EQ(labels[0].at.y, 109);
    } else {
      // Ending 4 points left of the area, centred on the line.
      EXPECT_EQ(labels[0].anchor, td::TextAnchor::trailingMid);
      // 46 (the area's left edge) minus 4.
      EXPECT_EQ(labels[0].at.x, 42);
      EXPECT_NEAR(labels[0].at.y, c.from.y, 1e-9);
    }
  }
  td::DisplayList unlabelled;
  // Without a label text only the line is drawn.
  area.vertical_line(unlabelled, light, 0.5, std::nullopt, false);
  EXPECT_TRUE(ops_of<td::AnchoredTextOp>(unlabelled).empty());
}

TEST(PlotArea, FrequencyLabels) {
  // Below 1000 the value is cut to a whole number (62.5 → 62, 999.9 → 999); from 1000 up it is
  // shown in k with at most one decimal (1500 → 1.5k, 2000 → 2k, 22050 → 22.1k); negatives read 0,
  // and infinity and NaN read inf and nan.
  const std::pair<double, const char*> cases[] = {
      {440, "440"},     {62.5, "62"},   {999.9, "999"},  {1000, "1k"},      {2000, "2k"},
      {1500, "1.5k"},   {12500, "12.5k"}, {22050, "22.1k"}, {24000, "24k"}, {0, "0"},
      {-0.5, "0"},      {std::numeric_limits<double>::infinity(), "inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& [hz, text] : cases) EXPECT_EQ(PlotArea::hz_label(hz), text) << hz;
}

}  // namespace
}  // namespace tonvel_ui::core
