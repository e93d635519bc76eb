#pragma once
// Per-sample factors of the engines' exponential decays: a level multiplied
// by the factor every sample falls as described.

#include <cmath>

namespace tonvel_instruments::engines::common {

// Falls about 60 dB over `seconds`.
inline float decay_factor(float seconds, float rate) { return std::exp(-6.9f / (rate * seconds)); }

// Falls by 1/e every `seconds` (the time constant).
inline float time_constant_factor(float seconds, float rate) {
  return std::exp(-1.0f / (rate * seconds));
}

}  // namespace tonvel_instruments::engines::common
