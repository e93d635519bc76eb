// The harmonic lab's chart and figures for one measurement.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/instrument_lab/analysis_texts.hpp"
#include "tonvel_ui/core/wavelab/harmonic_lab_picture.hpp"

namespace tonvel_ui::core::harmonic_lab_tests {
namespace {

using td::test_support::ops_of;
using tonvel_bridge::Harmonic;
using tonvel_bridge::Measurement;

// A tone at 440 Hz with `partials` partials, partial n at -6n dB.
Measurement harmonic_tone(std::int64_t partials) {
  Measurement m;
  m.fundamental_hz = 440;
  m.confidence = 0.97;
  for (std::int64_t n = 1; n <= partials; ++n)
    m.harmonics.push_back({n, 440.0 * static_cast<double>(n), -6.0 * static_cast<double>(n)});
  return m;
}

// The bars of a chart: the filled rectangles other than the plot's
// background, which comes first.
std::vector<td::FillOp> chart_bars(const td::DisplayList& list) {
  std::vector<td::FillOp> fills = ops_of<td::FillOp>(list);
  if (!fills.empty()) fills.erase(fills.begin());
  return fills;
}

// The numbers written under the bars (the level labels stand left of the
// plot, anchored at their trailing edge).
std::vector<td::AnchoredTextOp> bar_numbers(const td::DisplayList& list) {
  std::vector<td::AnchoredTextOp> out;
  for (const td::AnchoredTextOp& t : ops_of<td::AnchoredTextOp>(list))
    if (t.anchor == td::TextAnchor::topCentre) out.push_back(t);
  return out;
}

// A canvas 54 pt wider than its plot and 146 pt high holds a 120 pt high
// plot at (46, 6): each partial takes one slot of the width, its bar the
// middle 60 % of it, and only slots wider than 16 pt are numbered, 3 pt
// under the plot.
TEST(HarmonicLabChart, SlotsShareTheWidthAndOnlyWideOnesAreNumbered) {
  struct Case {
    double plot_width;
    std::int64_t partials;
    double slot;
    bool numbered;
  };
  for (const Case c : {Case{300, 8, 37.5, true}, Case{300, 40, 7.5, false}, Case{320, 20, 16, false},
                       Case{321, 20, 16.05, true}}) {
    SCOPED_TRACE(c.partials);
    const td::DisplayList list =
        harmonic_lab_chart(harmonic_tone(c.partials), c.plot_width + 54, 146, td::Appearance::light);
    const std::vector<td::FillOp> bars = chart_bars(list);
    ASSERT_EQ(bars.size(), static_cast<std::size_t>(c.partials));
    for (std::size_t i = 0; i < bars.size(); ++i) {
      EXPECT_DOUBLE_EQ(bars[i].shape.rect.x, 46 + c.slot * static_cast<double>(i) + 0.2 * c.slot);
      EXPECT_DOUBLE_EQ(bars[i].shape.rect.w, 0.6 * c.slot);
      EXPECT_DOUBLE_EQ(bars[i].shape.rect.y + bars[i].shape.rect.h, 126);
    }
    const std::vector<td::AnchoredTextOp> numbers = bar_numbers(list);
    if (!c.numbered) {
      EXPECT_TRUE(numbers.empty());
      continue;
    }
    ASSERT_EQ(numbers.size(), bars.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      EXPECT_EQ(numbers[i].text, std::to_string(i + 1));
      EXPECT_DOUBLE_EQ(numbers[i].at.x, 46 + c.slot * (static_cast<double>(i) + 0.5));
      EXPECT_DOUBLE_EQ(numbers[i].at.y, 129);
      EXPECT_EQ(numbers[i].font.size, 9);
      EXPECT_EQ(numbers[i].color, td::color(td::ColorToken::textTertiary, td::Appearance::light));
    }
  }
}

// Levels map from -120 dB at the bottom to 0 dB at the top; anything lower
// (or unmeasurable) is a bar of no height on the bottom edge. The partial
// numbered 1 is the fundamental, in the accent colour wherever it stands.
TEST(HarmonicLabChart, LevelsAndColours) {
  Measurement m;
  m.fundamental_hz = 220;
  m.harmonics = {{2, 440, -60}, {1, 220, 0}, {3, 660, -130}, {4, 880, std::nan("")}};
  for (const td::Appearance ap : {td::Appearance::light, td::Appearance::dark}) {
    const std::vector<td::FillOp> bars = chart_bars(harmonic_lab_chart(m, 354, 146, ap));
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_DOUBLE_EQ(bars[0].shape.rect.y, 66);
    EXPECT_DOUBLE_EQ(bars[1].shape.rect.y, 6);
    EXPECT_DOUBLE_EQ(bars[2].shape.rect.h, 0);
    EXPECT_DOUBLE_EQ(bars[3].shape.rect.h, 0);
    EXPECT_EQ(bars[0].color, td::color(td::ColorToken::wave, ap));
    EXPECT_EQ(bars[1].color, td::color(td::ColorToken::accent, ap));
    EXPECT_EQ(bars[2].color, td::color(td::ColorToken::wave, ap));
  }
  // The guides every 20 dB, labelled left of the plot; no bars without
  // partials, and a canvas too small for a plot still draws one point.
  const td::DisplayList empty = harmonic_lab_chart(Measurement{}, 0, 0, td::Appearance::light);
  EXPECT_TRUE(chart_bars(empty).empty());
  std::vector<std::string> labels;
  for (const td::AnchoredTextOp& t : ops_of<td::AnchoredTextOp>(empty)) labels.push_back(t.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "-20", "-40", "-60", "-80", "-100", "-120"}));
  EXPECT_EQ(ops_of<td::FillOp>(empty).front().shape.rect, (td::RectF{46, 6, 1, 1}));
}

// A steady tone has a fundamental, a partial at it, and overtones that are
// plausibly its own; a mix's common period with the notes' partials as its
// "harmonics" is refused, as a signal without a pitch is.
TEST(HarmonicLabTexts, OnlyASteadyToneIsListed) {
  struct Case {
    const char* what;
    Measurement m;
    bool steady;
  };
  const auto with = [](auto change) {
    Measurement m = harmonic_tone(8);
    m.thd_percent = 12.5;
    change(m);
    return m;
  };
  const std::vector<Case> cases{
      {"a tone", with([](Measurement&) {}), true},
      {"no pitch", with([](Measurement& m) { m.fundamental_hz.reset(); }), false},
      {"no partial at the fundamental", with([](Measurement& m) { m.harmonics.front().db = -200; }), false},
      {"no harmonics measured", with([](Measurement& m) { m.harmonics.clear(); }), false},
      {"overtones at ten times the fundamental", with([](Measurement& m) { m.thd_percent = 1000; }), true},
      {"a mix's common period", with([](Measurement& m) { m.thd_percent = 68875.7578; }), false},
      {"a distortion that is no number", with([](Measurement& m) { m.thd_percent = std::nan(""); }), false},
      {"no distortion figure", with([](Measurement& m) { m.thd_percent.reset(); }), true},
  };
  for (const Case& c : cases) EXPECT_EQ(harmonic_lab_steady_tone(c.m), c.steady) << c.what;

  // A harmonic without a partial reads so, at its expected frequency; the
  // spoken value counts the partials found.
  Measurement gaps = harmonic_tone(3);
  gaps.harmonics[1].db = -200;
  EXPECT_EQ(harmonic_line(gaps.harmonics[1], 440, true), " 2     880.00 Hz  no partial");
  EXPECT_EQ(harmonic_line(gaps.harmonics[1], 440), " 2     880.00  no partial");
  EXPECT_EQ(harmonic_lab_spoken(gaps), "fundamental 440.0 Hz, 2 partials, total harmonic distortion not measured");
}

// The figures beside the chart, with a figure not measured as "–"; the// The figures beside the chart, with a figure not measured as "–"; the
// distortion here has four decimals, the spoken value three.
TEST(HarmonicLabTexts, ReadoutsSpokenValueAndNote) {
  Measurement m = harmonic_tone(3);
  m.confidence = 0.79;
  m.thd_percent = 1.23456;
  m.noise_db = -250;
  m.inharmonicity = 0.000123;
  m.peak_db = -6.02;
  m.rms_db = -9.03;
  m.crest_db = 3.01;
  m.dc = 0.000012;
  const std::vector<ReadoutText> shown = harmonic_lab_readouts(m);
  const std::vector<ReadoutText> expected{
      {"Fundamental", "440.0 Hz \u00B7 A4"},
      {"Periodicity (YIN clarity)", "0.790 \u2014 unreliable"},
      {"THD", "1.2346 %"},
      {"Noise floor", "-\u221E dB"},
      {"Inharmonicity B", "1.23e-04"},
      {"Peak / RMS / crest", "-6.0 dB / -9.0 dB / 3.0 dB"},
      {"DC offset", "+0.00001"},
  };
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(harmonic_lab_spoken(m), "fundamental 440.0 Hz, 3 partials, total harmonic distortion 1.235 percent");

  Measurement sparse = harmonic_tone(1);
  sparse.confidence = 0.8;
  sparse.noise_db = -42.25;
  const std::vector<ReadoutText> few = harmonic_lab_readouts(sparse);
  EXPECT_EQ(few[1].value, "0.800");
  EXPECT_EQ(few[2].value, "\u2013");
  EXPECT_EQ(few[3].value, "-42.2 dB");
  EXPECT_EQ(few[4].value, "\u2013");
  EXPECT_EQ(harmonic_lab_spoken(sparse),
            "fundamental 440.0 Hz, 1 partials, total harmonic distortion not measured");

  // One line per partial, its deviation in cents from n × f₁.
  EXPECT_EQ(harmonic_line({3, 1318.5, -71.25}, 440, true), " 3    1318.50 Hz    -71.2 dB    -2.0 \u00A2");

  EXPECT_EQ(harmonic_lab_note(32768, 48000.7),
            "THD = \u221A(\u03A3 harmonics\u00B2 ) / fundamental, harmonics 2\u201332 below Nyquist, on 32768 "
            "samples at 48000 Hz. Deviations in cents are from exact multiples of f\u2081.");
}

}  // namespace
}  // namespace tonvel_ui::core::harmonic_lab_tests
