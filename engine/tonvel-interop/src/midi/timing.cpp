/*
 * Converts positions in whole notes to ticks at 3,840 per whole note, and quarter-note rates to
 * Set Tempo microseconds. Both conversions saturate into their ranges rather than wrapping.
 */
#include "midi/timing.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_interop::midi {

std::uint32_t tick_of(double whole_notes) {
  if (!(whole_notes > 0.0)) return 0;
  // Example: 0.25 whole notes gives floor(960 + 0.5) = 960 ticks, one quarter.
  const double ticks = std::floor(whole_notes * static_cast<double>(kTicksPerWhole) + 0.5);
  return static_cast<std::uint32_t>(
      std::min<std::int64_t>(tonvel_base::saturating_cast<std::int64_t>(ticks), kMaxTick));
}

std::uint32_t tempo_value(double quarters_per_minute) {
  // Example: 120 quarters per minute gives 60,000,000 / 120 = 500,000 microseconds.
  const double micros = std::round(60'000'000.0 / std::fmax(quarters_per_minute, 1.0));
  return static_cast<std::uint32_t>(tonvel_base::clamp<std::int64_t>(
      tonvel_base::saturating_cast<std::int64_t>(micros), 1, kMaxTempoValue));
}

}  // namespace tonvel_interop::midi
