// The loudness history: its 600-point trim, the chart's scale, gaps and
// integrated line, and the figures beside it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/wavelab/loudness_history.hpp"

namespace tonvel_ui::core::loudness_history_tests {
namespace {

using td::test_support::ops_of;
using tonvel_bridge::EngineStatistics;

// Stands for loudness the engine cannot measure, which the chart has to leave out.
constexpr double kLoudnessInf = std::numeric_limits<double>::infinity();

// The strokes drawn inside the plot's clip: momentary, short-term and, when
// drawn, the integrated line.
std::vector<td::PathStrokeOp> loudness_clipped_strokes(const td::DisplayList& list) {
  std::vector<td::PathStrokeOp> out;
  // Set between a push and a pop of the clip, so strokes drawn outside the plot's clip are
  // skipped.
  bool in = false;
  for (const td::DisplayOp& op : list) {
    if (std::holds_alternative<td::PushClipOp>(op)) in = true;
    if (std::holds_alternative<td::PopClipOp>(op)) in = false;
    if (const auto* s = std::get_if<td::PathStrokeOp>(&op); s && in) out.push_back(*s);
  }
  return out;
}

TEST(LoudnessHistory, KeepsTheNewest600OfBothLines) {
  LoudnessHistory history;
  EngineStatistics stats;
  // 601 records push out the first one: momentary keeps -1 through -600, and short-term drops
  // -1000 the same way.
  for (int i = 0; i < 601; ++i) {
    stats.lufs_momentary = -i;
    stats.lufs_short_term = -1000 - i;
    history.record(stats);
  }
  ASSERT_EQ(history.momentary.size(), 600u);
  ASSERT_EQ(history.short_term.size(), 600u);
  EXPECT_EQ(history.momentary.front(), -1);
  EXPECT_EQ(history.momentary.back(), -600);
  EXPECT_EQ(history.short_term.front(), -1001);
  history.clear();
  EXPECT_TRUE(history.momentary.empty());
  EXPECT_TRUE(history.short_term.empty());
}

TEST(LoudnessHistory, ScaleRunsFromZeroAtTheTopToMinusSixtyAtTheBottom) {
  const td::RectF plot{46, 6, 400, 600};
  struct Row {
    double lufs;
    double y;
  };
  // The scale is linear over 600 points of height. -23 LUFS sits 600 × 23/60 = 230 below the top
  // at 6, and values above 0 stay at the top.
  const Row rows[] = {{0, 6}, {3, 6}, {-60, 606}, {-23, 6 + 600 * 23.0 / 60}, {-30, 306}};
  for (const Row& row : rows) EXPECT_NEAR(loudness_y(row.lufs, plot), row.y, 1e-9) << row.lufs;
}

TEST(LoudnessHistory, IntegratedLoudnessIsADashedLineOnlyAboveTheFloor) {
  // A plot of 400 × 600.
  const auto at = [](double integrated) {
    // A 454 × 626 canvas leaves a plot from x 46 to 446 and y 6 to 606, as the line's end points
    // show.
    return loudness_clipped_strokes(loudness_chart_display({}, {}, integrated, 454, 626, td::Appearance::light));
  };
  const auto drawn = at(-23);
  ASSERT_EQ(drawn.size(), 3u);
  const td::PathStrokeOp& line = drawn[2];
  // -23 LUFS stands 23/60 of the height below the top.
  EXPECT_EQ(line.path.points(), (std::vector<td::PointF>{{46, 6 + 230}, {446, 6 + 230}}));
  EXPECT_EQ(line.style.dashes, (std::vector<double>{5, 3}));
  EXPECT_EQ(line.color, td::color(td::ColorToken::bloom, td::Appearance::light));
  // -60 itself, anything below it, minus infinity and NaN leave only the two history strokes, with
  // no integrated line.
  for (const double none : {-60.0, -200.0, -kLoudnessInf, std::nan("")}) EXPECT_EQ(at(none).size(), 2u) << none;
}

TEST(LoudnessHistory, ValuesTheChartCannotShowBreakTheLines) {
  // Oldest first; -200 (too little audio), minus infinity, NaN and -60
  // itself all leave gaps.
  const std::vector<double> momentary{-20, -200, -kLoudnessInf, -30, -25, std::nan(""), -60, -10};
  const std::vector<double> short_term(600, -18);
  // A 654-wide canvas gives a 600-wide plot starting at x 46.
  const auto strokes = loudness_clipped_strokes(
      loudness_chart_display(momentary, short_term, -kLoudnessInf, 654, 86, td::Appearance::dark));
  ASSERT_EQ(strokes.size(), 2u);
  using Verb = td::Path::Verb;
  // The eight values run -20, -200, minus infinity, -30, -25, NaN, -60, -10. Each run of drawable
  // values starts with a move, so -20, then -30 with -25, then -10 give move, move, line, move.
  EXPECT_EQ(strokes[0].path.verbs(), (std::vector<Verb>{Verb::move, Verb::move, Verb::line, Verb::move}));
  // Newest at the right edge, one point per 1/600 of the width (600 wide).
  const auto& m = strokes[0].path.points();
  EXPECT_DOUBLE_EQ(m.back().x, 46 + 600);
  // Eight points end at 646, one point apart, so the oldest sits 7 to the left.
  EXPECT_DOUBLE_EQ(m.front().x, 46 + 600 - 7);
  EXPECT_EQ(strokes[0].color, td::with_opacity(td::color(td::ColorToken::wave, td::Appearance::dark), 0.8));
  // A full short-term history spans the width from its oldest point on.
  const auto& s = strokes[1].path.points();
  ASSERT_EQ(s.size(), 600u);
  EXPECT_DOUBLE_EQ(s.front().x, 46 + 1);
  EXPECT_DOUBLE_EQ(strokes[1].style.width, 1.6);
  EXPECT_EQ(strokes[1].color, td::color(td::ColorToken::accent, td::Appearance::dark));

  std::vector<std::string> labels;
  for (const auto& t : ops_of<td::AnchoredTextOp>(
           loudness_chart_display({}, {}, -kLoudnessInf, 654, 86, td::Appearance::dark)))
    labels.push_back(t.text);
  // Axis labels come first, from 0 down to -60, then the time labels from now back to 60 s,
  // written with the U+2212 minus sign.
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "-10", "-20", "-30", "-40", "-50", "-60", "now",
                                              "\u221210 s", "\u221220 s", "\u221230 s", "\u221240 s",
                                              "\u221250 s", "\u221260 s"}));
}

TEST(LoudnessHistory, FiguresPrintWhatTheEngineCanMeasureAndADashForTheRest) {
  const EngineStatistics before;
  // Default statistics show an en dash for each loudness figure and a clamped count of 0.
  const auto empty = loudness_figures(before);
  const std::vector<LabReadout> expected_empty{{"Momentary", "\u2013 LUFS"},
                                               {"Short-term", "\u2013 LUFS"},
                                               {"Integrated", "\u2013 LUFS"},
                                               {"True peak", "\u2013 dBTP"},
                                               {"Clamped samples (monitor)", "0"}};
  EXPECT_EQ(empty, expected_empty);
  EXPECT_EQ(loudness_accessible_value(before), "integrated \u2013 LUFS, true peak none dBTP");

  EngineStatistics stats;
  stats.lufs_momentary = -200;  // too little audio: still a number here
  stats.lufs_short_term = std::nan("");
  stats.lufs_integrated = -23.04;
  stats.true_peak_db = -0.456;
  // A count beyond 32 bits is printed in full.
  stats.clamped_samples = 12345678901ULL;
  const std::vector<LabReadout> expected{{"Momentary", "-200.0 LUFS"},
                                         {"Short-term", "\u2013 LUFS"},
                                         {"Integrated", "-23.0 LUFS"},
                                         {"True peak", "-0.46 dBTP"},
                                         {"Clamped samples (monitor)", "12345678901"}};
  // Loudness keeps one decimal (-23.04 as -23.0) and the true peak two (-0.456 as -0.46), while a
  // NaN short-term value shows the dash.
  EXPECT_EQ(loudness_figures(stats), expected);
  // The accessible text rounds the true peak to one decimal.
  EXPECT_EQ(loudness_accessible_value(stats), "integrated -23.0 LUFS, true peak -0.5 dBTP");
}

}  // namespace
}  // namespace tonvel_ui::core::loudness_history_tests
