#include "tonvel_ui/core/studio/lanes_picture.hpp"

#include <gtest/gtest.h>

#include "tonvel_design/testing/display_list_support.hpp"
#include "picture_geometry.hpp"
#include "studio_fixtures.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {
namespace {

namespace fx = studio_fixtures;
using namespace picture_geometry;
using td::test_support::ops_of;

// A stem whose overview is a fixed list of buckets, and which remembers
// what it was asked.
class StemStub final : public WaveformAudio {
 public:
  struct Ask {
    std::int64_t start;
    double frames_per_bucket;
    std::int64_t buckets;
  };

  StemStub(double rate, std::vector<float> min, std::vector<float> max) : rate_(rate) {
    overview_.min = std::move(min);
    overview_.max = std::move(max);
    overview_.rms.assign(overview_.min.size(), 0.1f);
  }
  std::int64_t frames() const override { return 1000; }
  std::int64_t channels() const override { return 1; }
  double sample_rate() const override { return rate_; }
  tonvel_bridge::DecodedAudio::Overview overview(std::int64_t channel, std::int64_t start, double fpb,
                                                 std::int64_t buckets) const override {
    EXPECT_EQ(channel, 0);
    asks.push_back({start, fpb, buckets});
    return overview_;
  }

  mutable std::vector<Ask> asks;

 private:
  double rate_;
  tonvel_bridge::DecodedAudio::Overview overview_;
};

const td::Rgba kKeys = td::hex(0x3366cc);
const td::Rgba kBass = td::hex(0xcc6633);

// Lanes of 76 points unless given, in the fixture's colours, 200 × 100.
struct Scene {
  tonvel_bridge::Timeline timeline;
  std::vector<const WaveformAudio*> stems;
  std::vector<double> heights;
  std::vector<td::Rgba> colors;

  LanesInput input(TimeAxis axis, double width = 200, double height = 100) const {
    return LanesInput{timeline, stems, true, heights, colors, std::nullopt, axis, 0, std::nullopt, width, height,
                      td::Appearance::light};
  }
};

Scene scene(std::vector<tonvel_bridge::TimelineTrack> tracks, std::int64_t bars = 2) {
  Scene s{fx::piece(bars, std::move(tracks)), {}, {}, {}};
  for (std::size_t i = 0; i < s.timeline.tracks.size(); ++i) {
    s.stems.push_back(nullptr);
    s.heights.push_back(76);
    s.colors.push_back(i % 2 == 0 ? kKeys : kBass);
  }
  return s;
}

// One lane with a stem, notes (one added, one of zero length, one ending
// at the visible start, one out of view), a clip and step automation, seen
// at 50 pt/s from half a second before 0, with the cycle on 1 … 2 s.
TEST(LanesPicture, OneLaneAsGeometry) {
  tonvel_bridge::TimelineTrack keys = fx::track(0, "Keys",
                                                {fx::note(0, 0, 1, 60), fx::note(1, 1, 1.5, 64), fx::note(2, 2, 2, 62, true),
                                                 fx::note(3, 10, 11, 60), fx::note(4, -1, -0.5, 60)});
  keys.clips = {{"loop.wav", 1, 0, 1.5, 0}};
  keys.automation = {{"gain", {{0, 0, false}, {1, 1, true}, {2, 0, false}}}};
  Scene s = scene({keys});
  const StemStub stem(1000, {-0.5f, -0.25f, 0, -2}, {0.5f, 1.5f, 0, 0.25f});
  s.stems[0] = &stem;
  LanesInput in = s.input({50, -0.5});
  in.loop = std::pair{1.0, 2.0};
  const td::DisplayList list = lanes_display(in);

  // The stem is read from frame 0 (the view starts half a second early),
  // one bucket of 20 frames per point; its first bucket lies at 0 s.
  ASSERT_EQ(stem.asks.size(), 1u);
  EXPECT_EQ(stem.asks[0].start, 0);
  EXPECT_EQ(stem.asks[0].frames_per_bucket, 20);
  EXPECT_EQ(stem.asks[0].buckets, 200);

  const std::vector<Geo> geo = geometry(list);
  ASSERT_EQ(geo.size(), 11u);
  expect_geometry({geo[0], geo[1]},
                  {{"fill", {0, 0, 200, 76}, {}},
                   {"stroke", {25.5, 20.5, 25.5, 56, 26.5, 3, 26.5, 47.25, 27.5, 38, 27.5, 38.5, 28.5, 29.25, 28.5, 73.5}, {}}},
                  "background and stem");
  // Notes: range 6 pitch steps, 8 points high; pitch 60 centred at
  // 4 + 68 × 5/6, 64 at 4 + 68/6, the added 62 in the middle.
  // Compiled notes and added ones are one list of rectangles each, listed
  // before the grid's lines.
  const auto fills = ops_of<td::RectsOp>(list);
  ASSERT_EQ(fills.size(), 4u);
  const double low = 4 + 68.0 * 5 / 6 - 4;
  const double high = 4 + 68.0 / 6 - 4;
  expect_rects(fills[0].rects, {{25, low, 49.5, 8}, {75, high, 24.5, 8}, {-25, low, 24.5, 8}}, "notes");
  // The zero-length note is no wider than its rounding: only its middle
  // band shows, listed as a plain rectangle.
  expect_rects(fills[1].rects, {{125, 34.75, 1.5, 6.5}}, "added note");
  EXPECT_EQ(fills[0].radius, 1);
  EXPECT_EQ(fills[1].radius, 0);
  const auto strokes = ops_of<td::PathStrokeOp>(list);
  expect_rects(subpath_bounds(strokes[1].path), {{75, 3, 75, 70}}, "clip");
  expect_geometry({geo[5], geo[6], geo[7], geo[8], geo[9], geo[10]},
                  {{"text", {79, 10}, "loop.wav"},
                   // The step holds 0 until 1 s, jumps to 1, then ramps to 0.
                   {"stroke", {25, 72, 75, 72, 75, 4, 125, 72}, {}},
                   {"stroke", {0, 75.5, 200, 75.5}, {}},
                   {"rects", line_rects({50, 75, 100, 150, 175, 200}, 0, 100), {}},
                   {"rects", line_rects({25, 125}, 0, 100), {}},
                   {"fill", {75, 0, 50, 100}, {}}},
                  "clip label, automation, separator, grid and cycle");

  EXPECT_EQ(strokes[0].color, td::with_opacity(kKeys, 0.3));
  EXPECT_EQ(fills[0].color, kKeys);
  EXPECT_EQ(fills[1].color, td::color(td::ColorToken::bloom, td::Appearance::light));
  EXPECT_EQ(strokes[1].color, kKeys);
  EXPECT_EQ(strokes[2].color, td::with_opacity(td::color(td::ColorToken::wave, td::Appearance::light), 0.8));
  EXPECT_EQ(strokes[2].style.cap, td::LineCap::butt);
  EXPECT_EQ(strokes[2].style.join, td::LineJoin::miter);
  EXPECT_EQ(fills[2].color, td::color(td::ColorToken::gridMinor, td::Appearance::light));
  EXPECT_EQ(fills[3].color, td::color(td::ColorToken::gridMajor, td::Appearance::light));
}

TEST(LanesPicture, BackgroundsAlternateAndTheSelectionIsTinted) {
  Scene s = scene({fx::track(0, "A"), fx::track(1, "B"), fx::track(2, "C")});
  const auto backgrounds = [&](std::optional<std::int64_t> selected) {
    LanesInput in = s.input({100, 0}, 200, 300);
    in.selected = selected;
    std::vector<td::Rgba> out;
    for (const td::FillOp& f : ops_of<td::FillOp>(lanes_display(in)))
      if (f.shape.rect.w == 200 && f.shape.rect.h == 76) out.push_back(f.color);
    return out;
  };
  const td::Rgba panel = td::color(td::ColorToken::panel, td::Appearance::light);
  const td::Rgba well = td::with_opacity(td::color(td::ColorToken::well, td::Appearance::light), 0.5);
  EXPECT_EQ(backgrounds(std::nullopt), (std::vector<td::Rgba>{panel, well, panel}));
  EXPECT_EQ(backgrounds(1), (std::vector<td::Rgba>{panel, td::with_opacity(kBass, 0.1), panel}));
}

TEST(LanesPicture, NoteHeightsFollowTheLaneAndTheRange) {
  struct Case {
    double lane;
    double low;
    double high;
    double height;
  };
  for (const Case c : {Case{76, 60, 64, 8}, Case{36, 36, 96, 2}, Case{76, 60, 60, 8}, Case{120, 40, 50, 8}, Case{76, 48, 60, 4.857142857142857}}) {
    Scene s = scene({fx::track(0, "A", {fx::note(0, 0, 1, c.low), fx::note(1, 0, 1, c.high)})});
    s.heights[0] = c.lane;
    const auto fills = ops_of<td::RectsOp>(lanes_display(s.input({100, 0}, 200, 400)));
    ASSERT_FALSE(fills.empty());
    ASSERT_EQ(fills[0].rects.size(), 2u);
    EXPECT_NEAR(fills[0].rects[0].h, c.height, 1e-12) << c.lane << " " << c.low;
  }
}

// Seen from afar (4 pt/s), a note no wider than its corners' rounding is
// listed as its shape's middle band, a plain rectangle, and the bands of one
// whole pitch that touch or overlap become one run. Wider notes keep their
// rounded rectangles; added notes run apart from compiled ones.
TEST(LanesPicture, NarrowNotesRunTogetherPerPitch) {
  struct Op {
    double radius;
    std::vector<std::pair<double, double>> spans;  // x and width of each rectangle
  };
  struct Case {
    const char* name;
    std::vector<tonvel_bridge::TimelineNote> notes;
    std::vector<Op> ops;
  };
  using fx::note;
  const std::vector<Case> cases = {
      {"overlapping", {note(0, 0, 0.25, 60), note(1, 0.3, 0.55, 60)}, {{0, {{0, 2.7}}}}},
      {"touching", {note(0, 0, 0.25, 60), note(1, 0.375, 0.6, 60)}, {{0, {{0, 3}}}}},
      {"apart", {note(0, 0, 0.25, 60), note(1, 1, 1.25, 60)}, {{0, {{0, 1.5}, {4, 1.5}}}}},
      {"another pitch between",
       {note(0, 0, 0.25, 60), note(1, 0.1, 0.35, 62), note(2, 0.3, 0.55, 60)},
       {{0, {{0, 2.7}, {0.4, 1.5}}}}},
      {"out of order", {note(0, 0.3, 0.55, 60), note(1, 0, 0.25, 60)}, {{0, {{1.2, 1.5}, {0, 1.5}}}}},
      {"between pitches", {note(0, 0, 0.25, 60.5), note(1, 0.3, 0.55, 60.5)}, {{0, {{0, 1.5}, {1.2, 1.5}}}}},
      {"wide and narrow", {note(0, 0, 1, 60), note(1, 1, 1.25, 60)}, {{1, {{0, 3.5}}}, {0, {{4, 1.5}}}}},
      {"added apart", {note(0, 0, 0.25, 60), note(1, 0.3, 0.55, 60, true)}, {{0, {{0, 1.5}}}, {0, {{1.2, 1.5}}}}},
  };
  // Out of view, it sets the lane's pitch range: notes 8 points high.
  const auto listed = [](std::vector<tonvel_bridge::TimelineNote> notes) {
    notes.push_back(note(9, 100, 101, 64));
    Scene s = scene({fx::track(0, "Keys", std::move(notes))});
    s.timeline.tracks[0].lowest_pitch = 60;
    return ops_of<td::RectsOp>(lanes_display(s.input({4, 0})));
  };
  // The grid's lists follow the notes'.
  const std::size_t grid = listed({}).size();
  for (const Case& c : cases) {
    const auto fills = listed(c.notes);
    ASSERT_EQ(fills.size(), c.ops.size() + grid) << c.name;
    for (std::size_t i = 0; i < c.ops.size(); ++i) {
      EXPECT_EQ(fills[i].radius, c.ops[i].radius) << c.name;
      ASSERT_EQ(fills[i].rects.size(), c.ops[i].spans.size()) << c.name;
      for (std::size_t j = 0; j < c.ops[i].spans.size(); ++j) {
        const td::RectF& r = fills[i].rects[j];
        EXPECT_NEAR(r.x, c.ops[i].spans[j].first, 1e-9) << c.name;
        EXPECT_NEAR(r.w, c.ops[i].spans[j].second, 1e-9) << c.name;
        // A band is the 8-point note short of half its 1.5-point width at
        // top and bottom.
        EXPECT_EQ(r.h, c.ops[i].radius > 0 ? 8 : 6.5) << c.name;
      }
    }
  }
}

TEST(LanesPicture, MutedAndStaleTracksFade) {
  tonvel_bridge::TimelineTrack keys = fx::track(0, "Keys", {fx::note(0, 0, 1, 60), fx::note(1, 1, 2, 62, true)});
  keys.mute = true;
  Scene s = scene({keys});
  const StemStub stem(1000, {-0.5f}, {0.5f});
  s.stems[0] = &stem;
  LanesInput in = s.input({100, 0});
  in.stems_current = false;
  const td::DisplayList list = lanes_display(in);
  const auto fills = ops_of<td::RectsOp>(list);
  ASSERT_GE(fills.size(), 2u);
  EXPECT_EQ(fills[0].color, td::with_opacity(kKeys, 0.35));
  EXPECT_EQ(fills[1].color, td::with_opacity(td::color(td::ColorToken::bloom, td::Appearance::light), 0.35));
  EXPECT_EQ(ops_of<td::PathStrokeOp>(list)[0].color,
            td::with_opacity(td::color(td::ColorToken::textTertiary, td::Appearance::light), 0.3));
}

TEST(LanesPicture, StemsThatCannotBeReadDrawNoWaveform) {
  Scene s = scene({fx::track(0, "Keys")});
  const StemStub silent_rate(0, {-0.5f}, {0.5f});
  const StemStub nothing_left(1000, {}, {});
  for (const StemStub* stem : {&silent_rate, &nothing_left}) {
    s.stems[0] = stem;
    // Background, separator, grid lines: no stem stroke before the separator.
    const auto strokes = ops_of<td::PathStrokeOp>(lanes_display(s.input({100, 0})));
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(path_points(strokes[0].path), (std::vector<double>{0, 75.5, 200, 75.5}));
  }
  EXPECT_TRUE(silent_rate.asks.empty());
}

TEST(LanesPicture, ClipsRunToTheEdgeWithoutALengthAndAreAtLeastTwoPointsWide) {
  tonvel_bridge::TimelineTrack drums = fx::track(0, "Drums");
  drums.clips = {{"open.wav", 2, 0, std::nullopt, 0}, {"tick.wav", 4, 0, 0.01, 0}, {"late.wav", 90, 0, 1, 0}};
  Scene s = scene({drums});
  const auto strokes = ops_of<td::PathStrokeOp>(lanes_display(s.input({10, 0})));
  // Clips are not culled by time: the one far right is listed too.
  expect_rects(subpath_bounds(strokes[0].path), {{20, 3, 180, 70}}, "open clip");
  expect_rects(subpath_bounds(strokes[1].path), {{40, 3, 2, 70}}, "short clip");
  expect_rects(subpath_bounds(strokes[2].path), {{900, 3, 10, 70}}, "late clip");
}

TEST(LanesPicture, AutomationNeedsTwoPointsAndFlatCurvesSitLow) {
  tonvel_bridge::TimelineTrack pad = fx::track(0, "Pad");
  pad.automation = {{"gain", {{0, 0.5, false}}}, {"pan", {{0, 0.3, false}, {2, 0.3, false}}}};
  Scene s = scene({pad});
  const auto strokes = ops_of<td::PathStrokeOp>(lanes_display(s.input({100, 0})));
  EXPECT_EQ(path_points(strokes[0].path), (std::vector<double>{0, 72, 200, 72}));
}

// A curve of a long piece seen up close is listed over the view only, cut
// 8 points beyond each edge on its own line; one wholly outside is not
// listed. The lane is 200 points wide at 100 pt/s; gain runs 0 → 1 from 0
// to 100 s (y 72 → 4), steps back to 0 there and stays until 500 s.
TEST(LanesPicture, CurvesAreCutToTheView) {
  struct Case {
    const char* name;
    double origin;
    std::vector<double> points;
  };
  const std::vector<Case> cases = {
      // From 49.92 to 52.08 s: one segment crosses the whole view.
      {"inside a segment", 50, {-8, 72 - 68 * 0.4992, 208, 72 - 68 * 0.5208}},
      // The step at 100 s lies in view: held at 1, then down to 0, flat
      // past the right edge.
      {"over the step", 99, {-8, 72 - 68 * 0.9892, 100, 4, 100, 4, 100, 72, 208, 72}},
      {"after the last point", 600, {}},
  };
  tonvel_bridge::TimelineTrack pad = fx::track(0, "Pad");
  pad.automation = {{"gain", {{0, 0, false}, {100, 1, false}, {100, 0, true}, {102, 0, false}, {500, 0, false}}}};
  Scene s = scene({pad});
  for (const Case& c : cases) {
    const auto strokes = ops_of<td::PathStrokeOp>(lanes_display(s.input({100, c.origin})));
    // The separator is the last stroke.
    ASSERT_EQ(strokes.size(), c.points.empty() ? 1u : 2u) << c.name;
    if (c.points.empty()) continue;
    const std::vector<double> got = path_points(strokes[0].path);
    ASSERT_EQ(got.size(), c.points.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.points[i], 1e-9) << c.name << " " << i;
  }
}

TEST(LanesPicture, GridThinsBarsAndDropsBeats) {
  // Half-second bars at 8 pt/s: 4 points apart, so every third line
  // (bars 1, 4, 7 …) and no beats.
  Scene s = scene({fx::track(0, "A")}, 0);
  s.timeline.bars = fx::regular_bars(12, 4, 0.125);
  s.timeline.duration_sec = 6;
  const td::DisplayList list = lanes_display(s.input({8, 0}));
  ASSERT_EQ(ops_of<td::PathStrokeOp>(list).size(), 1u);  // the separator
  const auto lines = ops_of<td::RectsOp>(list);
  ASSERT_EQ(lines.size(), 1u);  // bar lines only
  EXPECT_EQ(geometry({lines[0]})[0].v, line_rects({0, 12, 24, 36}, 0, 100));
}

TEST(LanesPicture, CycleAndEndShade) {
  Scene s = scene({fx::track(0, "A")}, 5);  // a 10-second piece
  struct Case {
    std::optional<std::pair<double, double>> loop;
    std::vector<td::RectF> overlays;
  };
  const Case cases[] = {
      {std::nullopt, {{500, 0, 100, 100}}},
      {std::pair{5.0, 5.0}, {{500, 0, 100, 100}}},
      {std::pair{2.0, 4.0}, {{100, 0, 100, 100}, {500, 0, 100, 100}}},
  };
  for (const Case& c : cases) {
    LanesInput in = s.input({50, 0}, 600, 100);
    in.loop = c.loop;
    std::vector<td::RectF> overlays;
    for (const td::FillOp& f : ops_of<td::FillOp>(lanes_display(in)))
      if (f.shape.rect.h == 100) overlays.push_back(f.shape.rect);
    expect_rects(overlays, c.overlays, "overlays");
  }
  // The shade is the canvas colour at 0.55.
  const auto fills = ops_of<td::FillOp>(lanes_display(s.input({50, 0}, 600, 100)));
  EXPECT_EQ(fills.back().color, td::with_opacity(td::color(td::ColorToken::canvas, td::Appearance::light), 0.55));
  tonvel_project::StudioState studio;
  EXPECT_EQ(lanes_cycle(studio), std::nullopt);
  studio.loop_enabled = true;
  studio.loop_end = 3;
  EXPECT_EQ(lanes_cycle(studio), (std::pair{0.0, 3.0}));
}

// A strip of the lanes (a kept picture moved by a scroll) lists the notes
// that reach into it or lie within the margin beside it, each as the whole
// listing has it, and no note further off; lanes, grid and overlays are
// listed whole.
TEST(LanesPicture, AStripListsTheNotesThatReachIt) {
  std::vector<tonvel_bridge::TimelineNote> notes;
  for (int i = 0; i < 40; ++i) notes.push_back(fx::note(i, i * 0.1, i * 0.1 + 0.07, 60 + i % 5));
  Scene s = scene({fx::track(0, "Keys", notes)});
  const LanesInput whole = s.input({50, 0}, 200, 100);
  LanesInput strip = whole;
  strip.strip = std::pair{100.0, 110.0};
  const td::DisplayList all = lanes_display(whole);
  const td::DisplayList part = lanes_display(strip);
  // The notes and the grid lines, told apart by height.
  const auto rects_of = [](const td::DisplayList& list, bool grid) {
    std::vector<td::RectF> out;
    for (const td::RectsOp& op : ops_of<td::RectsOp>(list))
      for (const td::RectF& r : op.rects)
        if ((r.h == 100) == grid) out.push_back(r);
    return out;
  };
  std::vector<td::RectF> reaching;
  for (const td::RectF& r : rects_of(all, false))
    if (r.x <= 112 && r.x + r.w >= 98) reaching.push_back(r);
  EXPECT_FALSE(reaching.empty());
  EXPECT_LT(reaching.size(), rects_of(all, false).size());
  expect_rects(rects_of(part, false), reaching, "notes");
  expect_rects(rects_of(part, true), rects_of(all, true), "grid");
  EXPECT_EQ(ops_of<td::FillOp>(part).size(), ops_of<td::FillOp>(all).size());
}

TEST(LanesPicture, OnlyVisibleLanesAreListed) {
  Scene s = scene({fx::track(0, "A"), fx::track(1, "B"), fx::track(2, "C"), fx::track(3, "D")});
  LanesInput in = s.input({100, 0}, 200, 100);
  in.scroll_y = 80;  // lane A ends at -4; B and C show; D starts at 148
  std::vector<double> tops;
  for (const td::FillOp& f : ops_of<td::FillOp>(lanes_display(in)))
    if (f.shape.rect.h == 76) tops.push_back(f.shape.rect.y);
  EXPECT_EQ(tops, (std::vector<double>{-4, 72}));
  // A list of heights shorter than the tracks ends the lanes there.
  s.heights.resize(1);
  EXPECT_NO_THROW(lanes_display(s.input({100, 0})));
}

}  // namespace
}  // namespace tonvel_ui::core
