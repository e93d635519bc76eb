#pragma once
// The flush rule for stored signal state.
//
// Every value that goes into a filter state, an all-pass state or a delay
// line passes through `flush` first: an infinity or NaN is replaced by 0 so a
// blown-up filter does not stay blown up, and a magnitude at or below 1e-20
// is replaced by 0 so decaying feedback never reaches the slow denormal range.

#include <cmath>

namespace tonvel_dsp::core {

// Smallest magnitude that is kept; anything at or below it is stored as 0.
inline constexpr float kFlushThreshold = 1e-20f;

inline float flush(float x) {
  return std::isfinite(x) && std::fabs(x) > kFlushThreshold ? x : 0.0f;
}

}  // namespace tonvel_dsp::core
