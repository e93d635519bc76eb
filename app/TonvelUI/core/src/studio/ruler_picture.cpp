#include "tonvel_ui/core/studio/ruler_picture.hpp"

#include <cmath>
#include <string>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/studio/time_grid.hpp"

namespace tonvel_ui::core {

namespace {

constexpr double kRulerHeight = td::metrics::rulerHeight;
// Labelled bars lie at least this far apart on average (points); beat
// ticks show when beats lie further apart than the tick spacing.
constexpr double kLeastLabelSpacing = 46;
constexpr double kLeastTickSpacing = 14;
// Bars this long before the visible start are still walked, so a label
// that starts left of the edge shows its end.
constexpr double kLabelLead = 30;
// Bar lines start below the numbers' band, beat ticks lower still.
constexpr double kBarLineTop = 12;
constexpr double kBeatTickTop = 19;

// Second ticks: every 0.1 s from 600 points per second, 0.5 s from 120,
// 1 s from 60; none below.
double second_step(double pps) {
  if (pps >= 600) return 0.1;
  if (pps >= 120) return 0.5;
  if (pps >= 60) return 1;
  return 0;
}

}  // namespace

std::optional<std::pair<double, double>> ruler_cycle(const tonvel_project::StudioState& studio) {
  if (!studio.loop_enabled || !studio.loop_start || !studio.loop_end || !(*studio.loop_start < *studio.loop_end))
    return std::nullopt;
  return std::pair{*studio.loop_start, *studio.loop_end};
}

td::DisplayList ruler_display(const tonvel_bridge::Timeline& timeline, std::optional<std::pair<double, double>> cycle,
                              const TimeAxis& axis, double width, td::Appearance appearance) {
  td::DisplayList list;
  if (!(width > 0)) return list;
  const double h = kRulerHeight;
  const double pps = axis.points_per_second;
  const double vs = axis.origin;
  const double ve = axis.origin + width / pps;
  const td::Rgba grid_major = td::color(td::ColorToken::gridMajor, appearance);

  list.push_back(td::FillOp{{{0, 0, width, h}}, td::color(td::ColorToken::well, appearance)});
  if (cycle && cycle->first < cycle->second) {
    const double x0 = axis.x(cycle->first);
    list.push_back(td::FillOp{{{x0, 0, axis.x(cycle->second) - x0, h}},
                              td::with_opacity(td::color(td::ColorToken::accent, appearance), 0.28)});
  }

  const auto& bars = timeline.bars;
  if (!bars.empty()) {
    const double e = mean_bar_length(bars);
    const std::int64_t k = bar_stride(kLeastLabelSpacing, e * pps);
    std::vector<td::RectF> bar_lines;
    std::vector<td::RectF> beat_ticks;
    std::vector<td::AnchoredTextOp> labels;
    const td::Rgba label_color = td::color(td::ColorToken::textSecondary, appearance);
    for (const tonvel_bridge::TimelineBar& bar : bars) {
      if (bar.at_sec < vs - kLabelLead) continue;
      if (bar.at_sec > ve) break;
      const double x = axis.x(bar.at_sec);
      if (on_stride(bar.number, k)) {
        add_grid_line(bar_lines, x, kBarLineTop, h);
        labels.push_back(td::AnchoredTextOp{{x + 4, 7}, td::TextAnchor::leadingMid, std::to_string(bar.number),
                                            td::fonts::weighted(td::fonts::caption, td::FontWeight::medium), label_color});
      }
      const double beats = static_cast<double>(bar.beats < 1 ? 1 : bar.beats);
      if (k == 1 && e * pps / beats > kLeastTickSpacing)
        for (std::size_t j = 1; j < bar.beat_sec.size(); ++j) add_grid_line(beat_ticks, axis.x(bar.beat_sec[j]), kBeatTickTop, h);
    }
    if (!bar_lines.empty()) list.push_back(td::RectsOp{std::move(bar_lines), 0, grid_major});
    if (!beat_ticks.empty()) list.push_back(td::RectsOp{std::move(beat_ticks), 0, td::with_opacity(grid_major, 0.6)});
    for (td::AnchoredTextOp& label : labels) list.push_back(std::move(label));
  }

  const td::Rgba bloom = td::color(td::ColorToken::bloom, appearance);
  for (const tonvel_bridge::TimelineMarker& marker : timeline.markers) {
    if (!(vs <= marker.at_sec && marker.at_sec <= ve)) continue;
    const double x = axis.x(marker.at_sec);
    td::Path flag;
    flag.move_to({x, h});
    flag.line_to({x, h - 10});
    flag.line_to({x + 7, h - 6});
    flag.line_to({x, h - 2});
    flag.close();
    list.push_back(td::PathFillOp{std::move(flag), bloom});
    list.push_back(td::AnchoredTextOp{{x + 9, h - 6}, td::TextAnchor::leadingMid, marker.name,
                                      td::fonts::weighted(td::fonts::micro, td::FontWeight::semibold), bloom});
  }

  if (const double step = second_step(pps); step > 0) {
    std::vector<td::RectF> ticks;
    // As many ticks as fit in the width: far from 0 an added step can be
    // lost to rounding, and the walk must end anyway.
    const double most = width / (step * pps) + 2;
    double t = step * std::ceil(vs / step);
    for (double n = 0; t <= ve && n <= most; t += step, n += 1) add_grid_line(ticks, axis.x(t), 0, 3);
    if (!ticks.empty()) list.push_back(td::RectsOp{std::move(ticks), 0, td::color(td::ColorToken::textTertiary, appearance)});
  }
  return list;
}

}  // namespace tonvel_ui::core
