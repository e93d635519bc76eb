/*
 * Draws the stereo views. The vectorscope plots each left/right sample pair as a dot in mid/side
 * coordinates inside a centred square, with guide lines and M, L, R and ±S labels; the correlation
 * bar is drawn as a horizontal strip. It also formats a StereoMeasurement into readouts, a
 * sample-count note and a spoken value. Mid points up and side points right.
 */
#include "tonvel_ui/core/wavelab/vectorscope.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/plot_area.hpp"

namespace tonvel_ui::core {

using tonvel_base::fixed_number_text;

namespace {

// Room around the square for its labels.
constexpr double kSquareMargin = 24;
constexpr double kPointSize = 1.2;
// The engine reports silence as -200 dB; a floor just above it shows "-∞".
constexpr double kRmsFloorDb = -199;

}  // namespace

MidSide mid_side(float left, float right) {
  // The rounded constant, not the exact 1/√2: a full-scale mono signal
  // (both sides at 1) reaches 1.4142 and leaves the square.
  return {(left + right) * 0.7071f, (right - left) * 0.7071f};
}

td::DisplayList vectorscope_display(std::span<const float> left, std::span<const float> right, double width,
                                    double height, td::Appearance appearance) {
  td::DisplayList list;
  // The square takes the smaller dimension less 24, at least 1: a 300 × 200 area gives a 176
  // square at (62, 12).
  const double s = std::max(std::min(width, height) - kSquareMargin, 1.0);
  const td::RectF sq{(width - s) / 2, (height - s) / 2, s, s};
  const double mid_x = sq.x + s / 2;
  const double mid_y = sq.y + s / 2;
  PlotArea{sq}.frame(list, appearance);

  // The guides are the centre vertical, the centre horizontal and both diagonals; a signal on one
  // side alone lands on a diagonal.
  td::Path guides;
  guides.move_to({mid_x, sq.y});
  guides.line_to({mid_x, sq.y + s});
  guides.move_to({sq.x, mid_y});
  guides.line_to({sq.x + s, mid_y});
  guides.move_to({sq.x, sq.y});
  guides.line_to({sq.x + s, sq.y + s});
  guides.move_to({sq.x + s, sq.y});
  guides.line_to({sq.x, sq.y + s});
  list.push_back(td::PathStrokeOp{std::move(guides), td::color(td::ColorToken::gridMinor, appearance), {}});

  const td::Rgba label_color = td::color(td::ColorToken::textTertiary, appearance);
  const auto label = [&](td::PointF at, const char* text) {
    list.push_back(td::AnchoredTextOp{at, td::TextAnchor::centre, text,
                                      td::fonts::weighted(td::fonts::micro, td::FontWeight::semibold), label_color});
  };
  label({mid_x, sq.y + 8}, "M");
  label({sq.x + 10, sq.y + 10}, "L");
  label({sq.x + s - 10, sq.y + 10}, "R");
  label({sq.x + s - 12, mid_y - 8}, "+S");
  label({sq.x + 12, mid_y - 8}, "\u2212S");

  // Only pairs present in both spans are drawn.
  const std::size_t n = std::min(left.size(), right.size());
  td::RectsOp points{{}, 0, td::with_opacity(td::color(td::ColorToken::wave, appearance), 0.55)};
  points.rects.reserve(n);
  const double half = s / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const MidSide ms = mid_side(left[i], right[i]);
    // Mid grows upward, so y subtracts it. Left only (1, 0) gives mid 0.7071 and side −0.7071, a
    // dot up and left toward the L label.
    points.rects.push_back({mid_x + half * ms.side - 0.5, mid_y - half * ms.mid - 0.5, kPointSize, kPointSize});
  }
  // The clip stops dots that fall outside the square from drawing beyond it.
  if (!points.rects.empty()) {
    list.push_back(td::PushClipOp{{sq}});
    list.push_back(std::move(points));
    list.push_back(td::PopClipOp{});
  }
  return list;
}

td::DisplayList correlation_bar_display(double value, double width, double height, td::Appearance appearance) {
  td::DisplayList list;
  list.push_back(
      td::FillOp{{{0, 0, width, height}, td::ShapeKind::rounded, 3}, td::color(td::ColorToken::panel, appearance)});
  // A value that is no number stands at the centre.
  const double v = std::isnan(value) ? 0.0 : std::clamp(value, -1.0, 1.0);
  const double c = width / 2;
  // The fill spans to 2 short of each end. With width 100, a value of −0.5 gives p 26 and a
  // warning-coloured fill from 26 to 50, and a value of 1 gives p 98.
  const double p = c + (c - 2) * v;
  // A value of 0 draws no fill.
  if (p != c)
    list.push_back(
        td::FillOp{{{std::min(p, c), 0, std::fabs(p - c), height}},
                   td::with_opacity(td::color(v < 0 ? td::ColorToken::warning : td::ColorToken::ok, appearance), 0.6)});
  // The centre line is drawn first, then the 3-wide marker at p on top of it.
  list.push_back(td::FillOp{{{c - 0.5, 0, 1, height}}, td::color(td::ColorToken::gridMajor, appearance)});
  list.push_back(td::FillOp{{{p - 1.5, 0, 3, height}}, td::color(td::ColorToken::text, appearance)});
  return list;
}

std::vector<LabReadout> vectorscope_readouts(const tonvel_bridge::StereoMeasurement& m) {
  return {
      {"Correlation (−1 … +1)", fixed_number_text(m.correlation, 3, true)},
      {"Balance (L −1 … R +1)", fixed_number_text(m.balance, 3, true)},
      {"Width (side / mid)", fixed_number_text(m.width, 3)},
      {"Mid RMS", td::format::db(m.mid_rms_db, kRmsFloorDb, 1)},
      {"Side RMS", td::format::db(m.side_rms_db, kRmsFloorDb, 1)},
  };
}

std::string vectorscope_note(std::int64_t frames, double sample_rate) {
  return "Measured on " + std::to_string(frames) + " samples at " +
         std::to_string(tonvel_base::saturating_cast<std::int64_t>(sample_rate)) + " Hz (" +
         fixed_number_text(static_cast<double>(frames) / sample_rate * 1000, 0) + " ms).";
}

std::string vectorscope_accessible_value(const std::optional<tonvel_bridge::StereoMeasurement>& m) {
  // No measurement gives an empty string.
  if (!m) return {};
  return "correlation " + fixed_number_text(m->correlation, 2) + ", balance " + fixed_number_text(m->balance, 2);
}

}  // namespace tonvel_ui::core
