/*
 * Looks up tool rows by enum index or by raw name, and derives the refresh period.
 */
#include "tonvel_ui/core/wavelab/wave_lab_tool.hpp"

#include <algorithm>

namespace tonvel_ui::core {

const WaveLabToolRow& wave_lab_tool_row(WaveLabTool tool) { return kWaveLabTools[static_cast<std::size_t>(tool)]; }

WaveLabTool wave_lab_tool_from_raw(std::string_view raw) {
  for (const WaveLabToolRow& row : kWaveLabTools)
    if (row.raw == raw) return row.tool;
  // An unknown raw name falls back to spectrum.
  return WaveLabTool::spectrum;
}

double wave_lab_refresh_period(std::int64_t stored_rate, bool reduce_motion) {
  std::int64_t rate = std::max<std::int64_t>(stored_rate, 1);
  // A stored rate of 0 or less counts as 1 (a 1 s period); reduced motion caps the rate.
  if (reduce_motion) rate = std::min(rate, kReducedMotionRate);
  return 1.0 / static_cast<double>(rate);
}

}  // namespace tonvel_ui::core
