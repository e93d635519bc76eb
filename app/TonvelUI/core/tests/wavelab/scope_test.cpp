// The oscilloscope's trigger, measures and trace, and the vectorscope's
// points and gauges.

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/wavelab/oscilloscope.hpp"
#include "tonvel_ui/core/wavelab/vectorscope.hpp"
#include "wavelab_fixtures.hpp"

namespace tonvel_ui::core::scope_tests {
namespace {

using td::test_support::ops_of;

TEST(Oscilloscope, SpanHasALeastNumberOfFrames) {
  EXPECT_EQ(scope_span_frames(48000, 20), 960);
  EXPECT_EQ(scope_span_frames(48000, 0.1), 8);
  EXPECT_EQ(scope_span_frames(48000, 1000), 48000);
}

TEST(Oscilloscope, TriggersOnTheFirstRisingCrossingInTheOlderHalf) {
  // A sine of period 100 starting a quarter period before a crossing.
  const std::vector<float> mono = wavelab_fixtures::sine(400, 0.01, 0.8, -25);
  ScopeSettings settings;
  const ScopeTrace t = scope_trace(mono, 200, settings);
  EXPECT_TRUE(t.found);
  EXPECT_NEAR(t.start, 25, 1e-3);
  ASSERT_TRUE(t.period);
  EXPECT_NEAR(*t.period, 100, 1e-3);
  EXPECT_NEAR(t.stats.peak, 0.8, 1e-3);

  // A level above the peak is never crossed: the trace starts at the oldest
  // frame and is not periodic.
  settings.level = 0.9;
  const ScopeTrace none = scope_trace(mono, 200, settings);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.start, 0);
  EXPECT_FALSE(none.period);
  EXPECT_EQ(scope_readouts(none, settings, 48000).back().value, "no trigger: level not crossed");
}

TEST(Oscilloscope, CrossingRules) {
  ScopeSettings settings;
  struct Case {
    std::vector<float> mono;
    std::int64_t span;
    bool found;
    double start;
  };
  const std::vector<Case> cases{
      // Previous below, current equal to the level: a crossing at the sample.
      {{-1, 0, 1, 1}, 4, true, 1},
      // A sample at the level followed by a higher one starts nothing.
      {{0, 1, 1, 1}, 4, false, 0},
      // Halfway between two samples.
      {{-1, 1, 1, 1}, 4, true, 0.5},
      // A crossing only in the newer half is not looked for.
      {{-1, -1, -1, -1, 1, 1, 1, 1}, 4, false, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const ScopeTrace t = scope_trace(cases[i].mono, cases[i].span, settings);
    EXPECT_EQ(t.found, cases[i].found);
    EXPECT_DOUBLE_EQ(t.start, cases[i].start);
  }
}

TEST(Oscilloscope, FreeRunningShowsTheNewestSpanAndMeasuresAtTheMean) {
  std::vector<float> mono = wavelab_fixtures::sine(400, 0.01, 0.5);
  for (float& v : mono) v += 0.25f;
  ScopeSettings settings;
  settings.trigger = false;
  const ScopeTrace t = scope_trace(mono, 200, settings);
  EXPECT_TRUE(t.found);
  EXPECT_EQ(t.start, 200);
  EXPECT_NEAR(t.stats.dc, 0.25, 1e-4);
  ASSERT_TRUE(t.period);
  EXPECT_NEAR(*t.period, 100, 1e-2);
  EXPECT_EQ(scope_readouts(t, settings, 48000).back().value, "free-running");

  // A constant level is no silence, but it has no period.
  const std::vector<float> flat(400, 0.3f);
  const ScopeTrace still = scope_trace(flat, 200, settings);
  EXPECT_FALSE(still.period);
  const std::vector<LabReadout> r = scope_readouts(still, settings, 48000);
  EXPECT_EQ(r[0].value, "–");
  EXPECT_EQ(r[1].value, "–");
  EXPECT_EQ(r[2].value, "0.3000 · -10.5 dB");
  EXPECT_EQ(r[4].value, "+0.30000");
}

TEST(Oscilloscope, ReadoutsOfATone) {
  ScopeTrace t;
  t.found = true;
  t.period = 100;
  t.stats = {0.5, 0.25, 0};
  const std::vector<LabReadout> r = scope_readouts(t, ScopeSettings{}, 48000);
  EXPECT_EQ(r[0], (LabReadout{"Frequency", "480.0 Hz"}));
  EXPECT_EQ(r[1], (LabReadout{"Period", "2.083 ms · 100.0 samples"}));
  EXPECT_EQ(r[3], (LabReadout{"RMS", "-12.0 dB"}));
  EXPECT_EQ(r[5], (LabReadout{"Trace", "triggered"}));
  EXPECT_EQ(scope_accessible_value(t, 48000), "peak -6.0 dB, frequency 480.0 Hz");
  t.period.reset();
  t.stats.peak = 0;
  EXPECT_EQ(scope_accessible_value(t, 48000), "peak -∞ dB, frequency not periodic");
  EXPECT_EQ(scope_caption(960, 48000.7), "960 samples at 48000 Hz · ms on the horizontal axis");
  EXPECT_EQ(scope_span_text(0.5), "0.50 ms");
  EXPECT_EQ(scope_span_text(20), "20 ms");
  EXPECT_EQ(scope_gain_text(2), "×2.0");
  EXPECT_EQ(scope_level_text(0.25), "+0.25");
}

std::vector<std::string> labels_of(const td::DisplayList& list) {
  std::vector<std::string> out;
  for (const auto& t : ops_of<td::AnchoredTextOp>(list)) out.push_back(t.text);
  return out;
}

TEST(Oscilloscope, TraceIsColumnsWhenSamplesCrowdAndDotsWhenSparse) {
  // A plot 100 points wide (canvas 154 × 126).
  ScopeSettings settings;
  settings.gain = 2;
  const std::vector<float> many = wavelab_fixtures::sine(1000, 0.01, 0.5);
  const ScopeTrace t = scope_trace(many, 500, settings);
  const td::DisplayList list = scope_display({many, many, many}, 500, t, settings, 154, 126, td::Appearance::light);
  // Gain 2 halves the amplitude labels.
  const std::vector<std::string> labels = labels_of(list);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "+0.50"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "-0.50"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "+0.00"), labels.end());
  // The trace: one segment per point column, 1.2 wide.
  const auto strokes = ops_of<td::PathStrokeOp>(list);
  const td::PathStrokeOp& trace = strokes.back();
  EXPECT_EQ(trace.style.width, 1.2);
  EXPECT_EQ(trace.path.verbs().size(), 200u);
  EXPECT_TRUE(ops_of<td::DotsOp>(list).empty());
  // The trigger line is dashed.
  EXPECT_EQ(strokes[strokes.size() - 2].style.dashes, (std::vector<double>{4, 3}));

  // Fewer than one sample per six points: a line with a dot on each sample.
  const std::vector<float> few = wavelab_fixtures::sine(20, 0.1, 0.5);
  const ScopeTrace ft = scope_trace(few, 10, settings);
  const td::DisplayList sparse = scope_display({few, few, few}, 10, ft, settings, 154, 126, td::Appearance::light);
  const auto dots = ops_of<td::DotsOp>(sparse);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0].centres.size(), 10u);
  EXPECT_EQ(dots[0].diameter, 3);
  // The first sample sits at the plot's left edge.
  EXPECT_EQ(dots[0].centres[0].x, 46);
}

TEST(Oscilloscope, StereoDrawsTwoTracesAndATriggerLineOnlyInside) {
  ScopeSettings settings;
  settings.stereo = true;
  settings.level = 1;  // the top edge: not strictly inside
  const std::vector<float> left = wavelab_fixtures::sine(64, 0.05, 0.5);
  const std::vector<float> right = wavelab_fixtures::sine(64, 0.05, -0.5);
  const std::vector<float> mono(64, 0.0f);
  const ScopeTrace t = scope_trace(mono, 32, settings);
  const td::DisplayList list = scope_display({mono, left, right}, 32, t, settings, 554, 226, td::Appearance::dark);
  const auto strokes = ops_of<td::PathStrokeOp>(list);
  std::size_t dashed = 0, traces = 0;
  for (const auto& s : strokes) {
    dashed += s.style.dashes.empty() ? 0 : 1;
    traces += s.style.width == 1.2 ? 1 : 0;
  }
  EXPECT_EQ(dashed, 0u);
  EXPECT_EQ(traces, 2u);
}

TEST(Vectorscope, MidIsUpAndSideIsAcross) {
  EXPECT_EQ(mid_side(1, 1), (MidSide{2 * 0.7071f, 0}));
  EXPECT_EQ(mid_side(0.5f, -0.5f), (MidSide{0, -0.7071f}));
  EXPECT_EQ(mid_side(1, 0), (MidSide{0.7071f, -0.7071f}));

  // A 224 square in a 248 canvas: centre (124, 124), half side 112.
  struct Case {
    float l, r;
    double x, y;
  };
  for (const Case c : {Case{0.5f, 0.5f, 124 - 0.5, 124 - 112 * (0.7071f * 1.0f) - 0.5},
                       Case{0.5f, -0.5f, 124 + 112 * (-0.7071f) - 0.5, 124 - 0.5},
                       Case{0.5f, 0.0f, 124 + 112 * (-0.5f * 0.7071f) - 0.5, 124 - 112 * (0.5f * 0.7071f) - 0.5}}) {
    const std::vector<float> l(3, c.l), r(3, c.r);
    const td::DisplayList list = vectorscope_display(l, r, 248, 248, td::Appearance::light);
    const auto clouds = ops_of<td::RectsOp>(list);
    ASSERT_EQ(clouds.size(), 1u);
    // One shape of all the points, so overlapping squares neither cancel
    // nor darken.
    EXPECT_EQ(clouds[0].color.a, 0.55);
    ASSERT_EQ(clouds[0].rects.size(), 3u);
    EXPECT_NEAR(clouds[0].rects[0].x, c.x, 1e-5);
    EXPECT_NEAR(clouds[0].rects[0].y, c.y, 1e-5);
    EXPECT_EQ(clouds[0].rects[0].w, 1.2);
    EXPECT_EQ(clouds[0].rects[0].h, 1.2);
  }
  // The points are clipped to the square.
  const std::vector<float> one{1.0f};
  const td::DisplayList loud = vectorscope_display(one, one, 248, 248, td::Appearance::light);
  EXPECT_EQ(ops_of<td::PushClipOp>(loud).at(0).shape.rect, (td::RectF{12, 12, 224, 224}));
  const std::vector<std::string> labels = labels_of(loud);
  EXPECT_EQ(labels, (std::vector<std::string>{"M", "L", "R", "+S", "\u2212S"}));
}

TEST(Vectorscope, GaugeFillsFromTheCentre) {
  const auto gauge = [](double v) {
    return ops_of<td::FillOp>(correlation_bar_display(v, 204, 12, td::Appearance::light));
  };
  // Background, centre line and needle only: no bar at 0.
  const auto zero = gauge(0);
  ASSERT_EQ(zero.size(), 3u);
  EXPECT_EQ(zero[2].shape.rect, (td::RectF{100.5, 0, 3, 12}));
  const auto left = gauge(-0.5);
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(left[1].shape.rect, (td::RectF{52, 0, 50, 12}));
  EXPECT_EQ(left[1].color, td::with_opacity(td::color(td::ColorToken::warning, td::Appearance::light), 0.6));
  // Beyond the scale the needle stops at the end.
  EXPECT_EQ(gauge(3)[1].shape.rect, (td::RectF{102, 0, 100, 12}));
}

TEST(Vectorscope, ReadoutsOfAMonoSignal) {
  const tonvel_bridge::StereoMeasurement mono{1, 0, 0, -9.03, -200};
  const std::vector<LabReadout> r = vectorscope_readouts(mono);
  EXPECT_EQ(r[0].value, "+1.000");
  EXPECT_EQ(r[1].value, "+0.000");
  EXPECT_EQ(r[2].value, "0.000");
  EXPECT_EQ(r[3].value, "-9.0 dB");
  EXPECT_EQ(r[4].value, "-∞ dB");
  EXPECT_EQ(vectorscope_note(4096, 48000), "Measured on 4096 samples at 48000 Hz (85 ms).");
  EXPECT_EQ(vectorscope_accessible_value(mono), "correlation 1.00, balance 0.00");
  EXPECT_EQ(vectorscope_accessible_value(std::nullopt), "");
}

}  // namespace
}  // namespace tonvel_ui::core::scope_tests
