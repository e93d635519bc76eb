// The filter lab's key, parameters, ranges and conditions line, and its
// response and impulse plots.

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/wavelab/filter_lab.hpp"
#include "tonvel_ui/core/wavelab/response_plot.hpp"

namespace tonvel_ui::core::filter_lab_tests {
namespace {

using td::test_support::ops_of;

TEST(FilterLabKey, NamesEverySettingThatChangesTheMeasurement) {
  EXPECT_EQ(filter_lab_key({}), "filter-20.08192");

  FilterLabSettings s;
  s.kind = "eq";
  // Byte order: upper case before lower case.
  s.values = {{"q", 0.5}, {"cutoff", 1000}, {"Gain", -3}};
  s.choices = {{"mode", "highpass"}, {"Curve", "soft"}};
  s.amplitude_db = -6;
  s.fft_size = 2048;
  EXPECT_EQ(filter_lab_key(s), "eqGain=-3.0cutoff=1000.0q=0.5Curve=softmode=highpass-6.02048");

  FilterLabSettings loud;
  loud.amplitude_db = 0;
  loud.fft_size = 32768;
  // At 0 dB the level still keeps its decimal, so "0.0" runs straight into the FFT size 32768.
  EXPECT_EQ(filter_lab_key(loud), "filter0.032768");
}

// A choice with the same name as a number replaces it, so "mode" appears once, as a choice, and
// the map has two entries. Default settings give an empty map.
TEST(FilterLabKey, ChoicesReplaceNumbersOfTheSameName) {
  FilterLabSettings s;
  s.values = {{"mode", 2}, {"cutoff", 800}};
  s.choices = {{"mode", "notch"}};
  const auto map = filter_lab_parameters(s);
  ASSERT_EQ(map.size(), 2U);
  EXPECT_EQ(map.at("mode"), tonvel_bridge::LabParam::choice("notch"));
  EXPECT_EQ(map.at("cutoff"), tonvel_bridge::LabParam::number(800));
  EXPECT_TRUE(filter_lab_parameters({}).empty());
  // The level is converted from decibels as 10^(dB/20), so -20 dB gives 0.1.
  EXPECT_DOUBLE_EQ(filter_lab_amplitude(-20), 0.1);
}

TEST(FilterLabRanges, FollowTheFloatExtremes) {
  struct Case {
    const char* what;
    std::vector<float> values;
    FilterPlotRange magnitude;
    FilterPlotRange positive;
  };
  // Each expected magnitude range has an upper edge equal to the largest value rounded up to a
  // multiple of 6, but never below 6, and a lower edge 72 below it. So 7.5 and 10 both give -60 to
  // 12, while -200, all zeros and no values give -66 to 6.
  const std::vector<Case> cases{
      {"all -200", std::vector<float>(9, -200.0F), {-66, 6}, {-220.00000000000003, 1}},
      {"a +7.5 peak", {-3, 7.5F, 0}, {-60, 12}, {-3.3000000000000003, 8.25}},
      {"a multiple of 6 stays", {12}, {-60, 12}, {0, 13.200000000000001}},
      {"zeros", std::vector<float>(5, 0.0F), {-66, 6}, {0, 1}},
      {"-2 to 10", {-2, 3, 10}, {-60, 12}, {-2.2, 11}},
      {"empty", {}, {-66, 6}, {0, 1.1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(filter_magnitude_range(c.values), c.magnitude);
    // The expected positive ranges scale the extremes by 1.1 and always include zero, so -2 to 10
    // gives -2.2 to 11. With nothing above zero the upper edge is 1, and empty input gives 0 to
    // 1.1. The long decimal tails come from that scaling, which is why they are compared with
    // EXPECT_DOUBLE_EQ.
    const FilterPlotRange p = filter_positive_range(c.values);
    EXPECT_DOUBLE_EQ(p.lower, c.positive.lower);
    EXPECT_DOUBLE_EQ(p.upper, c.positive.upper);
  }
  // The extreme of 0.1f is widened before scaling: 1.1 · 0.1f, not 0.11.
  const std::vector<float> tenth{0.1F, 10};
  EXPECT_DOUBLE_EQ(filter_positive_range(std::vector<float>{-0.1F}).lower, 1.1 * static_cast<double>(-0.1F));
  EXPECT_DOUBLE_EQ(filter_positive_range(tenth).upper, 11);

  // The symmetric half-width is the largest magnitude when it exceeds the second argument (5 beats
  // π), and the second argument otherwise (1 is below π). With no values the test expects ±1, even
  // for 0.5.
  EXPECT_EQ(filter_symmetric_range(std::vector<float>{0.5F, -1}, std::numbers::pi),
            (FilterPlotRange{-std::numbers::pi, std::numbers::pi}));
  EXPECT_EQ(filter_symmetric_range(std::vector<float>{2, -5}, std::numbers::pi), (FilterPlotRange{-5, 5}));
  EXPECT_EQ(filter_symmetric_range({}, 0.5), (FilterPlotRange{-1, 1}));
}

// Builds a 48 kHz record whose bin width is 48000 / fft, so 8192 gives 5.859375 Hz, printed as
// 5.86. The impulse holds `impulse` zeros, so its length can differ from the FFT size.
tonvel_bridge::EffectResponse filter_lab_record(std::int64_t fft, std::size_t impulse, std::int64_t latency = 0) {
  tonvel_bridge::EffectResponse r;
  r.sample_rate = 48000;
  r.fft_size = fft;
  r.bin_hz = 48000.0 / static_cast<double>(fft);
  r.latency = latency;
  r.impulse.assign(impulse, 0.0F);
  return r;
}

TEST(FilterLabConditions, WarnAboutNonLinearAndTimeVaryingKinds) {
  const std::string first =
      "Measured by running the effect on an impulse of -20 dBFS at 48000 Hz, fully wet, 8192 samples (bin "
      "5.86 Hz). Reported latency: 0 samples (0.00 ms).";
  const auto record = filter_lab_record(8192, 8192);
  const FilterLabConditions plain = filter_lab_conditions("filter", -20, record);
  EXPECT_EQ(plain.text, first);
  EXPECT_FALSE(plain.warning);

  // A compressor and a chorus each add one sentence to the plain text and set the warning flag; a
  // filter adds nothing.
  const FilterLabConditions compressor = filter_lab_conditions("compressor", -20, record);
  EXPECT_EQ(compressor.text,
            first + " This effect is non-linear: the curves describe this impulse level only, not a transfer "
                    "function.");
  EXPECT_TRUE(compressor.warning);

  const FilterLabConditions chorus = filter_lab_conditions("chorus", -20, record);
  EXPECT_EQ(chorus.text, first + " This effect varies in time: the curves are one snapshot of its modulation.");
  EXPECT_TRUE(chorus.warning);

  // The level is the current setting; a long FFT keeps 8192 impulse values.
  const FilterLabConditions big = filter_lab_conditions("filter", -6, filter_lab_record(32768, 8192, 64));
  EXPECT_EQ(big.text,
            "Measured by running the effect on an impulse of -6 dBFS at 48000 Hz, fully wet, 32768 samples (bin "
            "1.46 Hz). Reported latency: 64 samples (1.33 ms). The impulse plot shows the first 8192 samples.");
}

TEST(ImpulsePlot, ShownLengthStretchesTheSignificantPart) {
  // Builds `length` zeros with 1 at the start and 0.5 at `index`, so `index` is the last
  // significant sample; `index` must be below `length`.
  auto last_at = [](std::size_t index, std::size_t length) {
    std::vector<float> v(length, 0.0F);
    v[0] = 1;
    v[index] = 0.5F;
    return v;
  };
  struct Case {
    const char* what;
    std::vector<float> impulse;
    std::size_t shown;
  };
  // The expected lengths reach past the last significant sample (index 100 gives 115) and are at
  // least 64. They never exceed the impulse itself, so lengths 40, 20 and 4 stay whole. A value of
  // 0.00009 counts as silence.
  const std::vector<Case> cases{
      {"last at 100", last_at(100, 8192), 115},
      {"last at 10", last_at(10, 8192), 64},
      {"last at 10, short", last_at(10, 40), 40},
      {"below the threshold is silence", {1, 0.00009F, 0, 0}, 4},
      {"all zeros", std::vector<float>(500, 0.0F), 64},
      {"all zeros, short", std::vector<float>(20, 0.0F), 20},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(impulse_shown_length(c.impulse), c.shown);
  }
}

std::vector<std::string> filter_lab_texts(const td::DisplayList& list) {
  std::vector<std::string> out;
  for (const auto& t : ops_of<td::AnchoredTextOp>(list)) out.push_back(t.text);
  return out;
}

bool filter_lab_has_text(const td::DisplayList& list, const std::string& text) {
  const auto texts = filter_lab_texts(list);
  return std::ranges::find(texts, text) != texts.end();
}

// Counts strokes whose colour equals the token's light-appearance colour, so it is only meaningful
// for lists drawn with Appearance::light.
std::size_t filter_lab_strokes(const td::DisplayList& list, td::ColorToken token) {
  const td::Rgba c = td::color(token, td::Appearance::light);
  const auto strokes = ops_of<td::PathStrokeOp>(list);
  return static_cast<std::size_t>(std::ranges::count_if(strokes, [&](const auto& s) { return s.color == c; }));
}

TEST(ImpulsePlot, LabelsAndTracesTheResponse) {
  const std::vector<float> zeros(500, 0.0F);
  // A silent impulse still gets a nonzero vertical scale, labelled ±1e-09, and exactly one strong
  // grid stroke.
  const td::DisplayList silent = impulse_plot_display(zeros, std::nullopt, 48000, 400, 200, td::Appearance::light);
  auto texts = filter_lab_texts(silent);
  EXPECT_NE(std::ranges::find(texts, "1e-09"), texts.end());
  EXPECT_NE(std::ranges::find(texts, "-1e-09"), texts.end());
  EXPECT_EQ(filter_lab_strokes(silent, td::ColorToken::gridMajor), 1U);

  const td::DisplayList empty = impulse_plot_display({}, std::nullopt, 48000, 400, 200, td::Appearance::light);
  texts = filter_lab_texts(empty);
  // With no samples, all five time labels read 0.0 ms and no wave trace is drawn.
  EXPECT_EQ(std::ranges::count(texts, "0.0 ms"), 5);
  EXPECT_EQ(filter_lab_strokes(empty, td::ColorToken::wave), 0U);
  EXPECT_EQ(impulse_plot_value({}), "peak 0.000");

  // 8192 significant samples over 346 columns: one min/max stroke per
  // column, the full swing of each.
  std::vector<float> ring(8192);
  for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = (i % 2 == 0 ? 0.8F : -0.8F);
  // Passing `ring` as the second argument as well adds the dashed stroke checked below, drawn just
  // before the trace.
  const td::DisplayList dense = impulse_plot_display(ring, ring, 48000, 400, 200, td::Appearance::light);
  const auto strokes = ops_of<td::PathStrokeOp>(dense);
  const td::Path& trace = strokes.back().path;
  EXPECT_EQ(strokes.back().color, td::color(td::ColorToken::wave, td::Appearance::light));
  EXPECT_EQ(trace.points().size(), 2U * 346);
  // +peak at the top edge of the rectangle, -peak half a point below the bottom.
  EXPECT_DOUBLE_EQ(trace.points()[0].y, 16);
  EXPECT_DOUBLE_EQ(trace.points()[1].y, 16 + 168 + 0.5);
  EXPECT_EQ(strokes[strokes.size() - 2].style.dashes, (std::vector<double>{4, 3}));
  EXPECT_EQ(impulse_plot_value(ring), "peak 0.800");

  // Fewer samples than columns: one polyline point per column, at the
  // column's first sample.
  const std::vector<float> few{1, -0.5F, 0.25F};
  const auto sparse = ops_of<td::PathStrokeOp>(impulse_plot_display(few, std::nullopt, 48000, 400, 200,
                                                                    td::Appearance::light));
  // Each column shows the sample its position falls in. With 3 samples over 346 columns, column
  // 115 still lies in sample 0 at x = 46, and column 116 starts sample 1 at 46 + 346/3.
  const auto& poly = sparse.back().path.points();
  ASSERT_EQ(poly.size(), 346U);
  EXPECT_DOUBLE_EQ(poly[115].x, 46);
  EXPECT_DOUBLE_EQ(poly[116].x, 46 + 346.0 / 3);
  // Sample 1 is -0.5 on a ±1 scale, so it sits three quarters of the way down the 168-point
  // height.
  EXPECT_DOUBLE_EQ(poly[116].y, 16 + 168 * 0.75);
}

// Builds a phase-plot input whose bin width, 5.859375 Hz, is 48000 / 8192; callers override the
// range, reference, axis and bin width as each case needs.
ResponsePlotInput filter_lab_input(const std::vector<float>& v, FilterPlotRange range) {
  ResponsePlotInput in;
  in.title = "Phase (rad, latency removed)";
  in.current = v;
  in.bin_hz = 5.859375;
  in.range = range;
  in.unit = "rad";
  return in;
}

TEST(ResponsePlot, OnlyTheZeroGuideIsStrong) {
  const std::vector<float> flat(4097, 0.0F);
  struct Case {
    FilterPlotRange range;
    std::size_t strong;
  };
  // The range -66 to 6 contains zero, yet it is expected to give no strong stroke.
  for (const Case& c : {Case{{-std::numbers::pi, std::numbers::pi}, 1}, Case{{0, 1.1}, 1}, Case{{-66, 6}, 0}}) {
    SCOPED_TRACE(c.range.lower);
    const auto list = response_plot_display(filter_lab_input(flat, c.range), 600, 200, 80, td::Appearance::light);
    EXPECT_EQ(filter_lab_strokes(list, td::ColorToken::gridMajor), c.strong);
  }
  const auto labels = filter_lab_texts(
      response_plot_display(filter_lab_input(flat, {-264, -192}), 600, 200, 80, td::Appearance::light));
  EXPECT_NE(std::ranges::find(labels, "-246"), labels.end());
  EXPECT_NE(std::ranges::find(labels, "-192"), labels.end());
}

TEST(ResponsePlot, DrawsTheReferenceOnlyAtAnEqualCount) {
  const std::vector<float> now(4097, 1.0F);
  const std::vector<float> same(4097, -1.0F);
  const std::vector<float> other(1025, -1.0F);
  const std::vector<float> two{0, 1};
  auto draw = [](ResponsePlotInput in) { return response_plot_display(in, 600, 200, 80, td::Appearance::light); };

  ResponsePlotInput in = filter_lab_input(now, {-std::numbers::pi, std::numbers::pi});
  in.reference = same;
  auto list = draw(in);
  EXPECT_EQ(filter_lab_strokes(list, td::ColorToken::textTertiary), 1U);
  EXPECT_EQ(filter_lab_strokes(list, td::ColorToken::accent), 1U);
  EXPECT_TRUE(filter_lab_has_text(list, kResponsePlotLegend));
  // n + 1 points for 546 columns; a flat curve sits at its level.
  const auto strokes = ops_of<td::PathStrokeOp>(list);
  EXPECT_EQ(strokes.back().path.points().size(), 547U);

  // A 1025-value reference against 4097 current values is not drawn, yet the legend stays while a
  // reference is set.
  in.reference = other;
  list = draw(in);
  EXPECT_EQ(filter_lab_strokes(list, td::ColorToken::textTertiary), 0U);
  EXPECT_TRUE(filter_lab_has_text(list, kResponsePlotLegend));

  // Two values: too few for the current curve (it needs three), enough for
  // an equal reference.
  ResponsePlotInput tiny = filter_lab_input(two, {0, 1.1});
  tiny.reference = two;
  list = draw(tiny);
  EXPECT_EQ(filter_lab_strokes(list, td::ColorToken::accent), 0U);
  EXPECT_EQ(filter_lab_strokes(list, td::ColorToken::textTertiary), 1U);
  EXPECT_FALSE(response_reference_drawn(1, 1));

  in.reference.reset();
  EXPECT_FALSE(filter_lab_has_text(draw(in), kResponsePlotLegend));
}

TEST(ResponsePlot, InterpolatesBinsAtEachColumn) {
  // A ramp of one unit per bin on a linear axis: column i reads i·hi/n/bin.
  std::vector<float> ramp(101);
  for (std::size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<float>(k);
  ResponsePlotInput in = filter_lab_input(ramp, {0, 100});
  in.bin_hz = 10;
  in.log = false;
  // A 254 × 132 canvas gives 200 columns and a plot from y = 16 to 116, which is one point per
  // unit of the 0 to 100 range.
  const auto strokes = ops_of<td::PathStrokeOp>(response_plot_display(in, 254, 132, 80, td::Appearance::light));
  const auto& pts = strokes.back().path.points();
  ASSERT_EQ(pts.size(), 201U);
  // 200 columns over 0…1000 Hz: column 1 is 5 Hz, half a bin, value 0.5.
  EXPECT_DOUBLE_EQ(pts[1].y, 116 - 0.5);
  EXPECT_DOUBLE_EQ(pts[200].y, 16);
  // The value text gives the lowest and highest values with one decimal and the unit; empty input
  // reads 0.0 to 0.0.
  EXPECT_EQ(response_plot_value(ramp, "dB"), "from 0.0 to 100.0 dB");
  EXPECT_EQ(response_plot_value({}, "ms"), "from 0.0 to 0.0 ms");
}

}  // namespace
}  // namespace tonvel_ui::core::filter_lab_tests
