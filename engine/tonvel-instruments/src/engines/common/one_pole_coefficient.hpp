#pragma once
// The coefficient of a one-pole low-pass y += c·(x − y) for a cutoff in Hz,
// set by engines that move the cutoff at a note start or per block.

#include <cmath>

#include "tonvel_base/pi.hpp"

namespace tonvel_instruments::engines::common {

// c = 1 − e^(−2π·cutoff / rate); the caller limits the cutoff.
inline float one_pole_coefficient(float cutoff, float rate) {
  return 1.0f - std::exp(-tonvel_base::f32::kTwoPi * cutoff / rate);
}

}  // namespace tonvel_instruments::engines::common
