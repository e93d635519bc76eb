#include "tonvel_ui/core/envelope_plot.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/envelope_readouts.hpp"

namespace tonvel_ui::core {
namespace {

using td::test_support::ops_of;

tonvel_bridge::EnvelopeMeasurement measured(std::vector<float> envelope, std::optional<double> peak = std::nullopt) {
  tonvel_bridge::EnvelopeMeasurement m;
  m.hop = 480;
  m.hop_sec = 0.01;
  m.envelope = std::move(envelope);
  m.peak = peak;
  return m;
}

// The plot on a 454 × 126 canvas: a 400 × 100 plot at (46, 6).
td::DisplayList plot(const tonvel_bridge::EnvelopeMeasurement& m, double gate_off,
                     const std::optional<ADSRSpec>& theory = std::nullopt) {
  return envelope_plot_display(m, gate_off, theory, 454, 126, td::Appearance::light);
}

std::vector<std::string> label_texts(const td::DisplayList& list) {
  std::vector<std::string> out;
  for (const auto& t : ops_of<td::AnchoredTextOp>(list)) out.push_back(t.text);
  return out;
}

TEST(EnvelopePlot, IdealLevels) {
  struct Case {
    const char* what;
    ADSRSpec spec;
    double t;
    double gate_off;
    double level;
  };
  const Case cases[] = {
      {"half the attack", {0.1, 0.2, 0.5, 0.3}, 0.05, 1, 0.5},
      {"half the decay", {0.1, 0.2, 0.5, 0.3}, 0.2, 1, 0.75},
      {"sustained", {0.1, 0.2, 0.5, 0.3}, 0.9, 1, 0.5},
      {"at note-off", {0.1, 0.2, 0.5, 0.3}, 1, 1, 0.5},
      {"half the release", {0.1, 0.2, 0.5, 0.3}, 1.15, 1, 0.25},
      {"after the release", {0.1, 0.2, 0.5, 0.3}, 2, 1, 0},
      {"no attack, a decay: starts at the top", {0, 0.2, 0.5, 0.3}, 0, 1, 1},
      {"no attack, no decay: starts sustained", {0, 0, 0.5, 0.3}, 0, 1, 0.5},
      {"no decay: sustained after the attack", {0.1, 0, 0.5, 0.3}, 0.1, 1, 0.5},
      {"no release: silent after note-off", {0.1, 0.2, 0.5, 0}, 1.0001, 1, 0},
      {"note-off during the attack releases from there", {0.4, 0.2, 0.5, 0.2}, 0.2, 0.1, 0.125},
  };
  for (const Case& c : cases) EXPECT_NEAR(adsr_level(c.spec, c.t, c.gate_off), c.level, 1e-12) << c.what;
}

TEST(EnvelopePlot, LayersAndScales) {
  // Five points of 10 ms: 50 ms of envelope, scaled to the measured peak.
  const auto m = measured({0, 0.5, 1, 0.5, 0.25}, 2.0);
  const td::DisplayList list = plot(m, 0.02, ADSRSpec{0.01, 0.01, 0.5, 0.02});
  // Layer order: frame, guides, marker and its label, clip, curve, line,
  // ideal curve, end of clip.
  std::vector<std::size_t> kinds;
  for (const td::DisplayOp& op : list) kinds.push_back(op.index());
  const auto clip = std::find(kinds.begin(), kinds.end(), td::DisplayOp(td::PushClipOp{}).index());
  ASSERT_NE(clip, kinds.end());
  const auto texts = ops_of<td::AnchoredTextOp>(list);
  // Level labels of the peak 2, time labels of 50 ms on every other guide,
  // then the marker's label before the clip.
  EXPECT_EQ(label_texts(list), (std::vector<std::string>{"0.00", "0.50", "1.00", "1.50", "2.00", "0.00 s", "0.01 s",
                                                         "0.03 s", "0.04 s", "0.05 s", "note off"}));
  const td::AnchoredTextOp& note_off = texts.back();
  EXPECT_EQ(note_off.anchor, td::TextAnchor::leadingMid);
  EXPECT_EQ(note_off.at, (td::PointF{46 + 0.4 * 400 + 3, 13}));
  EXPECT_EQ(note_off.color, td::color(td::ColorToken::bloom, td::Appearance::light));

  const auto strokes = ops_of<td::PathStrokeOp>(list);
  // 1 outline + 5 + 9 guides, the marker, the measured line, the ideal curve.
  ASSERT_EQ(strokes.size(), 18u);
  const td::PathStrokeOp& marker = strokes[15];
  EXPECT_EQ(marker.style.dashes, (std::vector<double>{3, 3}));
  EXPECT_EQ(marker.style.cap, td::LineCap::butt);
  EXPECT_EQ(marker.style.join, td::LineJoin::miter);
  EXPECT_EQ(marker.style.miterLimit, 10);
  EXPECT_EQ(marker.path.points()[0], (td::PointF{206, 6}));
  EXPECT_EQ(marker.color, td::with_opacity(td::color(td::ColorToken::bloom, td::Appearance::light), 0.8));

  // The measured points span the plot whatever the duration; 1.0 of a peak
  // of 2 sits halfway up.
  const td::PathStrokeOp& line = strokes[16];
  EXPECT_EQ(line.style.width, 1.4);
  ASSERT_EQ(line.path.points().size(), 5u);
  EXPECT_EQ(line.path.points()[0], (td::PointF{46, 106}));
  EXPECT_EQ(line.path.points()[2], (td::PointF{246, 56}));
  EXPECT_EQ(line.path.points()[4], (td::PointF{446, 93.5}));
  const auto fills = ops_of<td::PathFillOp>(list);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rule, td::FillRule::nonZero);
  EXPECT_EQ(fills[0].path.points().front(), (td::PointF{46, 106}));
  EXPECT_EQ(fills[0].path.points()[fills[0].path.points().size() - 1], (td::PointF{446, 106}));

  // One ideal point per point of width; level 1 at the top of the plot.
  const td::PathStrokeOp& ideal = strokes[17];
  EXPECT_EQ(ideal.style.dashes, (std::vector<double>{6, 4}));
  EXPECT_EQ(ideal.style.width, 1.2);
  EXPECT_EQ(ideal.color, td::color(td::ColorToken::wave, td::Appearance::light));
  ASSERT_EQ(ideal.path.points().size(), 401u);
  EXPECT_EQ(ideal.path.points()[0], (td::PointF{46, 106}));
  EXPECT_NEAR(ideal.path.points()[80].y, 6, 1e-9);  // the end of the 10 ms attack
  EXPECT_EQ(std::holds_alternative<td::PopClipOp>(list.back()), true);
}

TEST(EnvelopePlot, EdgeMeasurements) {
  // No peak: scaled to the largest point.
  auto list = plot(measured({0.2f, 0.4f}), 0.01);
  EXPECT_EQ(label_texts(list)[4], "0.40");
  // Nothing measured: a tiny scale whose labels read 0.00, no line, and the
  // note-off marker at the left edge.
  list = plot(measured({}), 0);
  EXPECT_EQ(label_texts(list)[4], "0.00");
  auto strokes = ops_of<td::PathStrokeOp>(list);
  ASSERT_EQ(strokes.size(), 16u);
  EXPECT_EQ(strokes[15].path.points()[0].x, 46);
  // One point sits at the left edge.
  list = plot(measured({0.5f}, 0.5), 0.005);
  strokes = ops_of<td::PathStrokeOp>(list);
  EXPECT_EQ(strokes[16].path.points()[0], (td::PointF{46, 6}));
  // A note-off after the span lands right of the plot, outside the clip.
  list = plot(measured({0.5f, 0.2f}), 0.04);
  strokes = ops_of<td::PathStrokeOp>(list);
  EXPECT_EQ(strokes[15].path.points()[0].x, 46 + 2 * 400);
  // A note-off that is not a number draws no marker.
  list = plot(measured({0.5f, 0.2f}), std::nan(""));
  EXPECT_EQ(label_texts(list).back(), "0.02 s");
  // Without a theory there is no dashed curve.
  EXPECT_EQ(ops_of<td::PathStrokeOp>(plot(measured({0.5f, 0.2f}), 0.01)).size(), 17u);
}

TEST(EnvelopePlot, AccessibleValue) {
  auto m = measured({});
  EXPECT_EQ(envelope_plot_value(m), "attack not measured, release not measured");
  m.attack_10_90_sec = 0.0124;
  m.release_t60_sec = 1.5;
  EXPECT_EQ(envelope_plot_value(m), "attack 12 milliseconds, release 1500 milliseconds");
}

TEST(EnvelopeReadouts, Texts) {
  auto m = measured({0.1f}, 0.5);
  m.peak_time_sec = 0.0125;
  m.attack_10_90_sec = 1.25;
  m.sustain_level = 0.25;
  const EnvelopeReadoutTexts with_theory = envelope_readout_texts(m, ADSRSpec{0.005, 1.5, 0.6, 0.3});
  EXPECT_EQ(with_theory.measured,
            (std::vector<ReadoutText>{{"Peak", "0.5000 \u00B7 -6.0 dB"},
                                      {"Time of the peak", "12.5 ms"},
                                      {"Attack (10 % \u2192 90 %)", "1.25 s"},
                                      {"Decay to within 10 % of sustain", "\u2013"},
                                      {"Sustain level", "0.2500 \u00B7 50 % of peak"},
                                      {"Release (\u221260 dB after note off)", "\u2013"}}));
  EXPECT_EQ(with_theory.theoretical, (std::vector<ReadoutText>{{"Attack / decay", "5.0 ms / 1.50 s"},
                                                               {"Sustain / release", "60 % / 300.0 ms"}}));
  EXPECT_TRUE(with_theory.theory_caption.starts_with("Dashed line: ideal linear ADSR"));
  EXPECT_EQ(with_theory.footer, "Envelope = peak per 480 samples (10.00 ms); measured times are quantised to that step.");

  // A silent note: minus infinity; a sustain level without a peak is a
  // fraction of 1.
  auto silent = measured({0}, 0.0);
  silent.sustain_level = 0.3;
  const EnvelopeReadoutTexts without = envelope_readout_texts(silent, std::nullopt);
  EXPECT_EQ(without.measured[0].value, "0.0000 \u00B7 -\u221E dB");
  EXPECT_EQ(without.measured[4].value, "0.3000 \u00B7 30000000000 % of peak");
  EXPECT_TRUE(without.theoretical.empty());
  EXPECT_TRUE(without.theory_caption.starts_with("No ADSR is specified for this instrument"));
  auto no_peak = measured({0});
  no_peak.sustain_level = 0.3;
  EXPECT_EQ(envelope_readout_texts(no_peak, std::nullopt).measured[4].value, "0.3000 \u00B7 30 % of peak");
}

}  // namespace
}  // namespace tonvel_ui::core
