#pragma once
// Float to integer conversion that is always defined: NaN becomes 0, values
// below the range the minimum, values above it the maximum. A plain
// static_cast of an out-of-range value is undefined behaviour.

#include <cmath>
#include <concepts>
#include <limits>

namespace tonvel_base {

template <std::integral Int, std::floating_point F>
constexpr Int saturating_cast(F v) {
  if (std::isnan(v)) return Int{0};
  // The bounds as F: the maximum of a wide integer is not exactly
  // representable, so compare against 2^bits (exclusive) instead.
  constexpr F lo = static_cast<F>(std::numeric_limits<Int>::min());
  constexpr F hi_exclusive =
      static_cast<F>(std::numeric_limits<Int>::max() / 2 + 1) * static_cast<F>(2);
  if (v < lo) return std::numeric_limits<Int>::min();
  if (v >= hi_exclusive) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

}  // namespace tonvel_base
