/*
 * Builds the spectrogram's tick lists and draws its axes. Frequency ticks go left of the plot, and
 * time ticks go under it, counted back from the newest column at the right edge. A colour bar with
 * dB labels sits to the plot's right. Tick strokes share one path, and all labels are gathered and
 * pushed last, so text lies above the strokes and the bar; an export flag switches to black ink,
 * another font and Hz units.
 */
#include "tonvel_ui/core/wavelab/spectrogram_axes.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/lab_math.hpp"
#include "tonvel_ui/core/wavelab/log_axis.hpp"

namespace tonvel_ui::core {

namespace {

constexpr std::array<double, 11> kTimeSteps{0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 30, 60};
constexpr int kColourBarCells = 64;
constexpr double kColourBarGap = 12;
constexpr double kColourBarWidth = 12;
constexpr double kDbStep = 20;

// Turns a colour-map entry of 0 … 1 per channel into bytes, e.g. 0.5 → 128, clamped to 0 … 255 and
// fully opaque.
td::Rgba opaque(const MapColor& c) {
  const auto byte = [](double v) {
    return static_cast<std::uint8_t>(
        std::clamp<std::int64_t>(tonvel_base::saturating_cast<std::int64_t>(std::round(v * 255)), 0, 255));
  };
  return {byte(c.r), byte(c.g), byte(c.b), 1.0};
}

}  // namespace

std::vector<AxisTick> spectrogram_time_ticks(double seconds) {
  std::vector<AxisTick> ticks;
  // Zero, negative, NaN or infinite spans give no ticks.
  if (!(seconds > 0) || !std::isfinite(seconds)) return ticks;
  // The step is the first table entry at or above an eighth of the span. A 4 s span gives raw 0.5
  // and step 0.5, so nine ticks run to −4.00 with two decimals; past 480 s the raw step is used as
  // it is.
  const double raw = seconds / 8;
  double step = raw;
  for (const double s : kTimeSteps) {
    if (s >= raw) {
      step = s;
      break;
    }
  }
  // Each tick from its index, not by adding steps: 6 × 0.05 lies just above
  // 0.3, so a span of 0.3 s ends its labels at −0.25.
  for (std::int64_t i = 0;; ++i) {
    const double t = static_cast<double>(i) * step;
    if (t > seconds) break;
    std::string label = i == 0 ? "0" : "\u2212" + tonvel_base::fixed_number_text(t, step < 1 ? 2 : 0);
    ticks.push_back({t, std::move(label)});
  }
  return ticks;
}

std::vector<AxisTick> spectrogram_db_ticks(double floor_db) {
  std::vector<AxisTick> ticks;
  // NaN or positive floors give no ticks. Ticks fall every 20 dB down to the floor: −90 gives 0,
  // −20, −40, −60 and −80, and a floor of 0 gives just 0.
  if (!(floor_db <= 0)) return ticks;
  for (std::int64_t k = 0;; ++k) {
    const double v = -kDbStep * static_cast<double>(k);
    if (v < floor_db) break;
    ticks.push_back({v, std::to_string(-20 * k)});
  }
  return ticks;
}

void spectrogram_axes(td::DisplayList& list, const PlotArea& plot, const SpectrogramAxes& axes,
                      td::Appearance appearance) {
  const td::RectF& r = plot.rect;
  const double max_x = r.x + r.w;
  const double max_y = r.y + r.h;
  const td::Rgba ink = axes.for_export ? td::Rgba{0, 0, 0, 1.0} : td::color(td::ColorToken::textTertiary, appearance);
  const td::FontSpec font = axes.for_export ? td::fonts::value : PlotArea::kLabelFont;
  td::Path strokes;
  std::vector<td::AnchoredTextOp> labels;
  const auto label = [&](td::PointF at, td::TextAnchor anchor, std::string text) {
    labels.push_back({at, anchor, std::move(text), font, ink});
  };

  // Frequencies, left of the plot.
  const double l = std::log(std::max(axes.lo, kLeastAxisHz));
  const double q =
      axes.log ? std::log(std::max(axes.hi, axes.lo + kLeastAxisHz)) - l : std::max(axes.hi - axes.lo, 1e-9);
  for (const double hz : LabMath::frequency_ticks(axes.lo, axes.hi, axes.log)) {
    const double p = axes.log ? std::log(std::max(hz, kLeastAxisHz)) - l : hz - axes.lo;
    const double y = max_y - p / q * r.h;
    // Ticks more than one point above or below the plot are dropped.
    if (y < r.y - 1 || y > max_y + 1) continue;
    strokes.move_to({r.x - 4, y});
    strokes.line_to({r.x, y});
    label({r.x - 6, y}, td::TextAnchor::trailingMid, PlotArea::hz_label(hz) + (axes.for_export ? " Hz" : ""));
  }

  // Time, under the plot, from the newest column at the right edge back.
  for (const AxisTick& tick : spectrogram_time_ticks(axes.seconds)) {
    // A tick t seconds back lies t / seconds of the width left of the right edge, so 1 s of a 4 s
    // span sits at three quarters.
    const double x = max_x - tick.value / axes.seconds * r.w;
    strokes.move_to({x, max_y});
    strokes.line_to({x, max_y + 4});
    label({x, max_y + 5}, td::TextAnchor::topCentre, tick.label);
  }
  if (!strokes.empty()) list.push_back(td::PathStrokeOp{std::move(strokes), ink, {}});

  // The colour bar, full scale at the top, the floor at the bottom; each
  // cell half a point taller than its share, which hides the seams.
  const td::RectF bar{max_x + kColourBarGap, r.y, kColourBarWidth, r.h};
  for (int i = 0; i < kColourBarCells; ++i) {
    // Cell i shows map position 1 − i / 63, so cell 0 is full scale and cell 63 is the floor.
    const double top = bar.y + i * bar.h / kColourBarCells;
    list.push_back(td::FillOp{{{bar.x, top, kColourBarWidth, bar.h / kColourBarCells + 0.5}},
                              opaque(color_map_rgb(axes.map, 1.0 - i / static_cast<double>(kColourBarCells - 1)))});
  }
  for (const AxisTick& tick : spectrogram_db_ticks(axes.floor_db)) {
    // A label's height is its value over the floor, so −40 of a −80 floor sits halfway down the
    // bar; a floor of 0 keeps its one tick at the top.
    const double fraction = axes.floor_db < 0 ? tick.value / axes.floor_db : 0.0;
    label({bar.x + bar.w + 4, bar.y + fraction * bar.h}, td::TextAnchor::leadingMid, tick.label);
  }
  label({bar.x, bar.y + bar.h + 5}, td::TextAnchor::topLeading, "dBFS");
  for (td::AnchoredTextOp& op : labels) list.push_back(std::move(op));
}

}  // namespace tonvel_ui::core
