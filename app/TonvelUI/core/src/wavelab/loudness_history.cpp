/*
 * Keeps a bounded history of momentary and short-term loudness and draws it as a chart. record
 * appends each engine reading and trims the oldest. loudness_chart_display lays a grid, both
 * history lines and the integrated level over a plot, and the figure and spoken helpers format the
 * same statistics as text. All vertical placement goes through loudness_y, so grid, lines and
 * level share one scale from 0 LUFS down to −60.
 */
#include "tonvel_ui/core/wavelab/loudness_history.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/plot_area.hpp"
#include "tonvel_ui/core/studio/loudness_texts.hpp"

namespace tonvel_ui::core {

namespace {

// Width of the time axis in seconds; the grid labels run from now back to this.
constexpr double kLoudnessSpanSeconds = 60;

// A value the lines can show: a number above the floor.
bool loudness_drawn(double lufs) { return std::isfinite(lufs) && lufs > kLoudnessFloorLufs; }

void loudness_grid(td::DisplayList& list, const PlotArea& area, td::Appearance appearance) {
  // Seven lines from 0 LUFS at the top to −60 at the bottom, with −20 the only one flagged.
  for (int lufs = 0; lufs >= -60; lufs -= 10)
    area.horizontal_line(list, appearance, (lufs + 60) / 60.0, std::to_string(lufs), lufs == -20);
  for (int t = 0; t <= 60; t += 10) {
    const std::string label = t == 0 ? std::string("now") : "\u2212" + std::to_string(t) + " s";
    // A label for t seconds ago sits at 1 − t/60 of the width, so "now" is the right edge.
    area.vertical_line(list, appearance, 1 - t / kLoudnessSpanSeconds, label, false);
  }
}

// One line through the values, newest at the right edge; a value the chart
// cannot show ends the stretch before it, and the next valid one starts a
// new one.
td::Path loudness_line(std::span<const double> values, const td::RectF& r) {
  td::Path path;
  path.reserve(values.size(), values.size());
  bool drawing = false;
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double v = values[i];
    if (!loudness_drawn(v)) {
      drawing = false;
      continue;
    }
    // The newest value has age 0 and lands on the right edge; record keeps at most
    // kLoudnessHistoryPoints values, so the oldest sits one step right of the left edge.
    const double age = static_cast<double>(n - 1 - i);
    const td::PointF p{r.x + (1 - age / static_cast<double>(kLoudnessHistoryPoints)) * r.w, loudness_y(v, r)};
    if (drawing) {
      path.line_to(p);
    } else {
      path.move_to(p);
      drawing = true;
    }
  }
  return path;
}

}  // namespace

void LoudnessHistory::record(const tonvel_bridge::EngineStatistics& stats) {
  momentary.push_back(stats.lufs_momentary);
  short_term.push_back(stats.lufs_short_term);
  // Both lists are trimmed by the same count taken from momentary, which keeps them in step while
  // they are pushed together.
  if (momentary.size() > kLoudnessHistoryPoints) {
    const auto drop = static_cast<std::ptrdiff_t>(momentary.size() - kLoudnessHistoryPoints);
    momentary.erase(momentary.begin(), momentary.begin() + drop);
    short_term.erase(short_term.begin(), short_term.begin() + drop);
  }
}

void LoudnessHistory::clear() {
  momentary.clear();
  short_term.clear();
}

double loudness_y(double lufs, const td::RectF& plot) {
  // Values above 0 pin to the top. With y 0 and h 120, −30 LUFS gives 120 − 30/60·120 = 60, the
  // middle; values below −60 fall under the plot and are cut by the clip.
  return plot.y + plot.h - (std::min(lufs, 0.0) + 60) / 60 * plot.h;
}

td::DisplayList loudness_chart_display(std::span<const double> momentary, std::span<const double> short_term,
                                       double integrated, double width, double height, td::Appearance appearance) {
  td::DisplayList list;
  const PlotArea area = PlotArea::inside(width, height);
  const td::RectF& r = area.rect;
  area.frame(list, appearance);
  loudness_grid(list, area, appearance);
  // The clip keeps both lines and the integrated level inside the plot.
  list.push_back(td::PushClipOp{{r}});
  list.push_back(td::PathStrokeOp{loudness_line(momentary, r),
                                  td::with_opacity(td::color(td::ColorToken::wave, appearance), 0.8), {}});
  td::StrokeStyle short_style;
  short_style.width = 1.6;
  list.push_back(
      td::PathStrokeOp{loudness_line(short_term, r), td::color(td::ColorToken::accent, appearance), short_style});
  // The integrated level is drawn only when finite and above the floor.
  if (loudness_drawn(integrated)) {
    area.dashed_level(list, loudness_y(integrated, r), td::color(td::ColorToken::bloom, appearance), 5, 3);
  }
  list.push_back(td::PopClipOp{});
  return list;
}

std::vector<LabReadout> loudness_figures(const tonvel_bridge::EngineStatistics& stats) {
  // A non-finite peak shows a dash in place of the number.
  const std::string peak = std::isfinite(stats.true_peak_db)
                               ? tonvel_base::fixed_number_text(stats.true_peak_db, 2) + " dBTP"
                               : std::string("\u2013 dBTP");
  return {
      {"Momentary", lufs_text(stats.lufs_momentary)},
      {"Short-term", lufs_text(stats.lufs_short_term)},
      {"Integrated", lufs_text(stats.lufs_integrated)},
      {"True peak", peak},
      {"Clamped samples (monitor)", std::to_string(stats.clamped_samples)},
  };
}

std::string loudness_accessible_value(const tonvel_bridge::EngineStatistics& stats) {
  // Integrated reads as a dash and peak as "none" when not finite.
  const std::string integrated =
      std::isfinite(stats.lufs_integrated) ? tonvel_base::fixed_number_text(stats.lufs_integrated, 1) : "\u2013";
  const std::string peak =
      std::isfinite(stats.true_peak_db) ? tonvel_base::fixed_number_text(stats.true_peak_db, 1) : "none";
  return "integrated " + integrated + " LUFS, true peak " + peak + " dBTP";
}

}  // namespace tonvel_ui::core
