#include "tonvel_ui/core/studio/ruler_picture.hpp"

#include <gtest/gtest.h>

#include "tonvel_design/testing/display_list_support.hpp"
#include "picture_geometry.hpp"
#include "studio_fixtures.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/studio/playhead_picture.hpp"

namespace tonvel_ui::core {
namespace {

namespace fx = studio_fixtures;
using namespace picture_geometry;
using td::test_support::ops_of;

// Twelve 2-second bars of 4/4 with two markers, seen from half a second
// before the start over 400 points.
tonvel_bridge::Timeline ruler_piece() {
  tonvel_bridge::Timeline t = fx::piece(12);
  t.markers = {{"Verse", 4}, {"Chorus", 16.25}};
  return t;
}

std::vector<double> flag(double x) { return {x, 26, x, 16, x + 7, 20, x, 24}; }

std::vector<Geo> labels(std::vector<std::pair<double, const char*>> bars) {
  std::vector<Geo> out;
  for (const auto& [x, text] : bars) out.push_back({"text", {x + 4, 7}, text});
  return out;
}

TEST(RulerPicture, FourZoomsAsGeometry) {
  const tonvel_bridge::Timeline piece = ruler_piece();
  struct Case {
    double pps;
    std::optional<std::pair<double, double>> cycle;
    std::vector<Geo> want;
  };
  std::vector<Case> cases;
  {
    // 10 pt/s: bars 20 points apart, every third numbered (1, 4, 7, 10),
    // no beat or second ticks; both markers show.
    std::vector<Geo> want{{"fill", {0, 0, 400, 26}, {}}, {"rects", line_rects({5, 65, 125, 185}, 12, 26), {}}};
    for (Geo& g : labels({{5, "1"}, {65, "4"}, {125, "7"}, {185, "10"}})) want.push_back(g);
    want.push_back({"fill-path", flag(45), {}});
    want.push_back({"text", {54, 20}, "Verse"});
    want.push_back({"fill-path", flag(167.5), {}});
    want.push_back({"text", {176.5, 20}, "Chorus"});
    cases.push_back({10, std::nullopt, want});
  }
  {
    // 60 pt/s: every bar numbered up to the first one past the end (at
    // 6 s), beat ticks at 30-point beats, a cycle, seconds ticks 1 s apart.
    std::vector<Geo> want{{"fill", {0, 0, 400, 26}, {}},
                          {"fill", {90, 0, 90, 26}, {}},
                          {"rects", line_rects({30, 150, 270, 390}, 12, 26), {}},
                          {"rects", line_rects({60, 90, 120, 180, 210, 240, 300, 330, 360, 420, 450, 480}, 19, 26), {}}};
    for (Geo& g : labels({{30, "1"}, {150, "2"}, {270, "3"}, {390, "4"}})) want.push_back(g);
    want.push_back({"fill-path", flag(270), {}});
    want.push_back({"text", {279, 20}, "Verse"});
    want.push_back({"rects", line_rects({30, 90, 150, 210, 270, 330, 390}, 0, 3), {}});
    cases.push_back({60, std::pair{1.0, 2.5}, want});
  }
  {
    // 120 pt/s: half-second ticks from the visible start.
    std::vector<Geo> want{{"fill", {0, 0, 400, 26}, {}},
                          {"rects", line_rects({60, 300}, 12, 26), {}},
                          {"rects", line_rects({120, 180, 240, 360, 420, 480}, 19, 26), {}}};
    for (Geo& g : labels({{60, "1"}, {300, "2"}})) want.push_back(g);
    want.push_back({"rects", line_rects({0, 60, 120, 180, 240, 300, 360}, 0, 3), {}});
    cases.push_back({120, std::nullopt, want});
  }
  {
    // 600 pt/s: one bar in view, tenth-of-a-second ticks.
    std::vector<Geo> want{{"fill", {0, 0, 400, 26}, {}},
                          {"rects", line_rects({300}, 12, 26), {}},
                          {"rects", line_rects({600, 900, 1200}, 19, 26), {}}};
    for (Geo& g : labels({{300, "1"}})) want.push_back(g);
    want.push_back({"rects", line_rects({0, 60, 120, 180, 240, 300, 360}, 0, 3), {}});
    cases.push_back({600, std::nullopt, want});
  }
  for (const Case& c : cases) {
    const td::DisplayList list = ruler_display(piece, c.cycle, {c.pps, -0.5}, 400, td::Appearance::light);
    expect_geometry(geometry(list), c.want, std::to_string(c.pps) + " pt/s");
  }
}

TEST(RulerPicture, ColoursAndFontsFollowTheTokens) {
  const tonvel_bridge::Timeline piece = ruler_piece();
  const td::DisplayList list = ruler_display(piece, std::pair{1.0, 2.5}, {60, -0.5}, 400, td::Appearance::dark);
  const auto fills = ops_of<td::FillOp>(list);
  EXPECT_EQ(fills[0].color, td::color(td::ColorToken::well, td::Appearance::dark));
  EXPECT_EQ(fills[1].color, td::with_opacity(td::color(td::ColorToken::accent, td::Appearance::dark), 0.28));
  const auto lines = ops_of<td::RectsOp>(list);
  ASSERT_EQ(lines.size(), 3u);
  const td::Rgba major = td::color(td::ColorToken::gridMajor, td::Appearance::dark);
  EXPECT_EQ(lines[0].color, major);
  EXPECT_EQ(lines[1].color, td::with_opacity(major, 0.6));
  EXPECT_EQ(lines[2].color, td::color(td::ColorToken::textTertiary, td::Appearance::dark));
  for (const auto& l : lines)
    for (const auto& r : l.rects) EXPECT_EQ(r.w, 1);
  const auto texts = ops_of<td::AnchoredTextOp>(list);
  EXPECT_EQ(texts[0].font, (td::FontSpec{10, td::FontWeight::medium, td::FontDesign::standard}));
  EXPECT_EQ(texts[0].anchor, td::TextAnchor::leadingMid);
  EXPECT_EQ(texts.back().font, (td::FontSpec{9, td::FontWeight::semibold, td::FontDesign::standard}));
  EXPECT_EQ(texts.back().color, td::color(td::ColorToken::bloom, td::Appearance::dark));
}

TEST(RulerPicture, StridesAndTicksFollowTheZoom) {
  struct Case {
    const char* what;
    tonvel_bridge::Timeline piece;
    double pps;
    std::size_t numbers;
    bool beat_ticks;
    bool second_ticks;
  };
  tonvel_bridge::Timeline one_bar = fx::piece(1);
  tonvel_bridge::Timeline one_waltz = fx::piece(0);
  one_waltz.bars = fx::regular_bars(1, 14, 0.5);
  const Case cases[] = {
      // One bar counts as 2 s: at 100 pt/s every bar is numbered and beats
      // 50 points apart get ticks ...
      {"one bar", one_bar, 100, 1, true, true},
      // ... and a lone bar counts as 2 s whatever its beats: 14 of them lie
      // 200 / 14 = 14.3 points apart, just over the threshold.
      {"fourteen beats", one_waltz, 100, 1, true, true},
      {"no second ticks below 60", fx::piece(12), 59.9, 12, true, false},
      {"second ticks at 60", fx::piece(12), 60, 12, true, true},
  };
  for (const Case& c : cases) {
    const td::DisplayList list = ruler_display(c.piece, std::nullopt, {c.pps, 0}, 2000, td::Appearance::light);
    const auto texts = ops_of<td::AnchoredTextOp>(list);
    const auto lines = ops_of<td::RectsOp>(list);
    EXPECT_EQ(texts.size(), c.numbers) << c.what;
    EXPECT_EQ(lines.size(), 1 + (c.beat_ticks ? 1 : 0) + (c.second_ticks ? 1 : 0)) << c.what;
  }
}

TEST(RulerPicture, EmptyAndOddTimelinesDrawWhatTheyCan) {
  tonvel_bridge::Timeline bare = fx::piece(0);
  bare.markers = {{"Intro", 1}};
  // No bars: no lines or numbers; markers and second ticks still drawn.
  const auto geo = geometry(ruler_display(bare, std::nullopt, {100, 0}, 300, td::Appearance::light));
  ASSERT_EQ(geo.size(), 4u);
  EXPECT_EQ(geo[1].kind, "fill-path");
  EXPECT_EQ(geo[3].kind, "rects");
  // A bar without beats, bar numbers at the edge of the integers and a
  // far-away origin are drawn without reading past anything or looping.
  tonvel_bridge::Timeline odd = fx::piece(3);
  odd.bars[1].beat_sec.clear();
  odd.bars[2].number = std::numeric_limits<std::int64_t>::min();
  EXPECT_FALSE(ruler_display(odd, std::nullopt, {100, 0}, 800, td::Appearance::light).empty());
  EXPECT_FALSE(ruler_display(odd, std::nullopt, {600, 1e17}, 800, td::Appearance::light).empty());
  EXPECT_TRUE(ruler_display(odd, std::nullopt, {100, 0}, 0, td::Appearance::light).empty());
}

TEST(RulerPicture, TheCycleShowsOnlyWhenOnWithAnOrderedRange) {
  tonvel_project::StudioState studio;
  studio.loop_start = 1;
  studio.loop_end = 3;
  EXPECT_EQ(ruler_cycle(studio), std::nullopt);
  studio.loop_enabled = true;
  EXPECT_EQ(ruler_cycle(studio), (std::pair{1.0, 3.0}));
  studio.loop_end = 1;
  EXPECT_EQ(ruler_cycle(studio), std::nullopt);
  studio.loop_end.reset();
  EXPECT_EQ(ruler_cycle(studio), std::nullopt);
}

TEST(PlayheadPicture, DrawnWithinAPointOfTheView) {
  const TimeAxis axis{1, 0};
  EXPECT_EQ(Playhead::x(axis, -1, 300), -1);
  EXPECT_EQ(Playhead::x(axis, -1.01, 300), std::nullopt);
  EXPECT_EQ(Playhead::x(axis, 301, 300), 301);
  EXPECT_EQ(Playhead::x(axis, 301.01, 300), std::nullopt);
  EXPECT_EQ(Playhead::x(axis, std::nan(""), 300), std::nullopt);
  // The line alone, and with its head on the ruler.
  expect_geometry(geometry(Playhead::display(50, 26, true, td::Appearance::light)),
                  {{"fill", {49.25, 0, 1.5, 26}, {}}, {"fill-path", {45, 0, 55, 0, 50, 8}, {}}}, "head");
  EXPECT_EQ(Playhead::display(50, 200, false, td::Appearance::light).size(), 1u);
  const td::RectF column = Playhead::column(50, 200);
  EXPECT_EQ(column, (td::RectF{45, 0, 10, 200}));
}

}  // namespace
}  // namespace tonvel_ui::core
