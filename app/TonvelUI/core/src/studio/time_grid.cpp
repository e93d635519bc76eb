/*
 * Bar grid helpers: the mean bar length, a label stride that keeps labelled bars apart, the stride
 * test, and a one-point-wide line rect.
 */
#include "tonvel_ui/core/studio/time_grid.hpp"

#include <cmath>
#include <limits>

#include "tonvel_base/saturate.hpp"

namespace tonvel_ui::core {

double mean_bar_length(std::span<const tonvel_bridge::TimelineBar> bars) {
  if (bars.size() < 2) return 2;
  return (bars.back().at_sec - bars.front().at_sec) / static_cast<double>(bars.size() - 1);
}

std::int64_t bar_stride(double least, double bar_points) {
  // E.g. least 46 with bars 20 points apart gives ceil(2.3) = 3, so every third bar is labelled.
  const auto k = tonvel_base::saturating_cast<std::int64_t>(std::ceil(least / std::fmax(bar_points, 1e-9)));
  return k < 1 ? 1 : k;
}

bool on_stride(std::int64_t number, std::int64_t k) {
  // A bar number can come from outside; the one below the range has no
  // predecessor.
  if (number == std::numeric_limits<std::int64_t>::min()) return false;
  // Strides count from bar 1, so bars 1, 1+k, 1+2k and so on match.
  return (number - 1) % k == 0;
}

void add_grid_line(std::vector<tonvel_design::core::RectF>& lines, double x, double top, double bottom) {
  lines.push_back({x - 0.5, top, 1, bottom - top});
}

}  // namespace tonvel_ui::core
