#pragma once
// Seconds to sample positions: the one rounding rule of the runtime.

#include <cmath>
#include <cstdint>

#include "tonvel_base/saturate.hpp"

namespace tonvel_runtime::plan {

// 0 for x <= 0 or NaN, otherwise floor(x × rate + 0.5), saturated: caller
// values can be huge.
inline std::uint64_t seconds_to_samples(double seconds, std::uint32_t rate) {
  if (!(seconds > 0.0)) return 0;
  return tonvel_base::saturating_cast<std::uint64_t>(
      std::floor(seconds * static_cast<double>(rate) + 0.5));
}

}  // namespace tonvel_runtime::plan
