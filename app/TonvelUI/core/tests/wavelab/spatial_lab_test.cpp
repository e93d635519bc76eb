// The spatial lab's pan law, its track texts and the plot of the curves
// with the track markers.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/wavelab/spatial_lab.hpp"

namespace tonvel_ui::core::spatial_lab_tests {
namespace {

using td::test_support::ops_of;

// What the plot draws inside its clip: the two curves, then the markers.
td::DisplayList spatial_clipped(const td::DisplayList& list) {
  td::DisplayList inside;
  bool in = false;
  for (const td::DisplayOp& op : list) {
    if (std::holds_alternative<td::PushClipOp>(op)) {
      in = true;
    } else if (std::holds_alternative<td::PopClipOp>(op)) {
      in = false;
    } else if (in) {
      inside.push_back(op);
    }
  }
  return inside;
}

TEST(SpatialLab, TracksReadTheirPanAndBothGains) {
  struct Row {
    double pan;
    const char* value;
  };
  const Row rows[] = {
      {0, "C \u00B7 L -3.01 dB \u00B7 R -3.01 dB"},
      {-1, "L100 \u00B7 L 0.00 dB \u00B7 R -120.00 dB"},
      {1, "R100 \u00B7 L -120.00 dB \u00B7 R 0.00 dB"},
      {0.5, "R50 \u00B7 L -8.34 dB \u00B7 R -0.69 dB"},
      // Beyond the law's range the gains are those of its end.
      {-2, "L200 \u00B7 L 0.00 dB \u00B7 R -120.00 dB"},
      {std::nan(""), "C \u00B7 L -3.01 dB \u00B7 R -3.01 dB"},
  };
  for (const Row& row : rows) EXPECT_EQ(spatial_track_value(row.pan), row.value) << row.pan;
  // The law keeps the power constant.
  for (const double pan : {-0.7, 0.0, 0.3}) {
    const PanGains g = pan_gains(pan);
    EXPECT_NEAR(g.left * g.left + g.right * g.right, 1.0, 1e-12);
  }
}

TEST(SpatialLab, MarkersStandAtTheCompiledPanInTheTrackColourWithNamesInEightRows) {
  std::vector<SpatialTrack> tracks;
  for (int k = 0; k < 9; ++k) tracks.push_back({"t" + std::to_string(k), -0.5, k});
  tracks[1] = {"wide", 1.5, 13};
  // A plot of 400 × 200 inside the insets.
  const td::DisplayList list = spatial_lab_display(tracks, 454, 226, td::Appearance::light);
  const auto names = ops_of<td::AnchoredTextOp>(spatial_clipped(list));
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(names[0].text, "t0");
  EXPECT_DOUBLE_EQ(names[0].at.y, 6 + 8);
  EXPECT_DOUBLE_EQ(names[1].at.y, 6 + 8 + 11);
  EXPECT_DOUBLE_EQ(names[7].at.y, 6 + 8 + 7 * 11);
  // The ninth name is back on the first row.
  EXPECT_DOUBLE_EQ(names[8].at.y, names[0].at.y);
  EXPECT_DOUBLE_EQ(names[0].at.x, 46 + 100 + 3);
  // Not clamped: the marker of a pan of 1.5 lies right of the plot.
  EXPECT_DOUBLE_EQ(names[1].at.x, 46 + 500 + 3);
  // Index 13 wraps to the palette's second colour.
  EXPECT_EQ(names[1].color, td::track_color(1).resolve(td::Appearance::light));
  EXPECT_EQ(names[1].font.weight, td::FontWeight::semibold);

  const auto strokes = ops_of<td::PathStrokeOp>(spatial_clipped(list));
  ASSERT_EQ(strokes.size(), 2u + 9u);
  const td::PathStrokeOp& marker = strokes[2 + 1];
  EXPECT_EQ(marker.path.points(), (std::vector<td::PointF>{{546, 6}, {546, 206}}));
  EXPECT_EQ(marker.color, td::with_opacity(td::track_color(13).resolve(td::Appearance::light), 0.7));
}

TEST(SpatialLab, CurvesRunFromFullLevelToTheGridFloorOnePointPerColumn) {
  const td::DisplayList list = spatial_lab_display({}, 454.5, 226, td::Appearance::dark);
  const auto strokes = ops_of<td::PathStrokeOp>(spatial_clipped(list));
  ASSERT_EQ(strokes.size(), 2u);
  const auto& left = strokes[0].path.points();
  const auto& right = strokes[1].path.points();
  // Columns 0 … 400 of a plot 400.5 wide.
  ASSERT_EQ(left.size(), 401u);
  ASSERT_EQ(right.size(), 401u);
  EXPECT_EQ(strokes[0].color, td::color(td::ColorToken::wave, td::Appearance::dark));
  EXPECT_EQ(strokes[1].color, td::color(td::ColorToken::bloom, td::Appearance::dark));
  EXPECT_DOUBLE_EQ(strokes[0].style.width, 1.4);
  // Hard left: the left gain at 0 dB on the top edge, the right one at
  // -120 dB drawn on the -30 dB floor.
  EXPECT_DOUBLE_EQ(left.front().y, 6);
  EXPECT_DOUBLE_EQ(right.front().y, 206);
  // The middle column sits near -3.01 dB on both curves.
  const double centre_y = 206 - 200 * (-3.0103 / 30 + 1);
  EXPECT_NEAR(left[200].y, centre_y, 0.2);
  EXPECT_NEAR(right[200].y, centre_y, 0.2);

  // The level grid is labelled 0 … -30 dB, the pan grid L … R.
  std::vector<std::string> labels;
  for (const auto& t : ops_of<td::AnchoredTextOp>(list)) labels.push_back(t.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"0 dB", "-6 dB", "-12 dB", "-18 dB", "-24 dB", "-30 dB", "L", "L50",
                                              "C", "R50", "R"}));
}

TEST(SpatialLab, AccessibleValueListsEveryTrackWithItsPan) {
  const std::vector<SpatialTrack> tracks{{"piano", 0, 0}, {"lead", -1, 1}, {"pad", 0.25, 2}};
  EXPECT_EQ(spatial_accessible_value(tracks), "piano C, lead L100, pad R25");
  EXPECT_EQ(spatial_accessible_value({}), "");
}

}  // namespace
}  // namespace tonvel_ui::core::spatial_lab_tests
