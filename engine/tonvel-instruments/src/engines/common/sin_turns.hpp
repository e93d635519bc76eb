#pragma once
// The engines' own sine and soft clipper: short polynomials evaluated in
// 32-bit floats, so that every engine sounds the same on every platform
// (library sin and tanh differ between C libraries).

#include <algorithm>
#include <cmath>

#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_instruments::engines::common {

// sin(2π·p) for a phase p in turns: the phase is folded into a quarter wave
// and fed to a 9th-order Taylor polynomial.
inline float sin_turns(float p) {
  float x = p - std::floor(p + 0.5f);
  if (x > 0.25f) {
    x = 0.5f - x;
  } else if (x < -0.25f) {
    x = -0.5f - x;
  }
  const float t = tonvel_base::f32::kTwoPi * x;
  const float t2 = t * t;
  return t * (1.0f + t2 * (-0.16666667f + t2 * (0.008333334f + t2 * (-0.0001984127f +
                                                                      t2 * 2.7557319e-6f))));
}

// sin_turns of each lane, by the same operations.
inline tonvel_dsp::core::Lanes sin_turns_lanes(tonvel_dsp::core::Lanes p) {
  using tonvel_dsp::core::all_lanes;
  using tonvel_dsp::core::Lanes;
  Lanes x = p - tonvel_dsp::core::floor_lanes(p + all_lanes(0.5f));
  x = x > all_lanes(0.25f) ? all_lanes(0.5f) - x : (x < all_lanes(-0.25f) ? all_lanes(-0.5f) - x : x);
  const Lanes t = tonvel_base::f32::kTwoPi * x;
  const Lanes t2 = t * t;
  return t * (1.0f + t2 * (-0.16666667f + t2 * (0.008333334f + t2 * (-0.0001984127f +
                                                                      t2 * 2.7557319e-6f))));
}

// tanh(x) by its 7/6 Padé approximant; the input is limited to where the
// approximant stays below 1 and the result is clamped to [-1, 1].
inline float tanh_pade(float x) {
  x = tonvel_dsp::core::clamp(x, tonvel_dsp::core::bounds(-4.97f, 4.97f));
  const float u = x * x;
  const float y = x * (((u + 378.0f) * u + 17325.0f) * u + 135135.0f) /
                  (((28.0f * u + 3150.0f) * u + 62370.0f) * u + 135135.0f);
  return tonvel_dsp::core::clamp(y, tonvel_dsp::core::bounds(-1.0f, 1.0f));
}

// tanh_pade of each lane, by the same operations.
inline tonvel_dsp::core::Lanes tanh_pade_lanes(tonvel_dsp::core::Lanes x) {
  using tonvel_dsp::core::all_lanes;
  using tonvel_dsp::core::Lanes;
  x = x < all_lanes(-4.97f) ? all_lanes(-4.97f) : (all_lanes(4.97f) < x ? all_lanes(4.97f) : x);
  const Lanes u = x * x;
  const Lanes y = x * (((u + 378.0f) * u + 17325.0f) * u + 135135.0f) /
                  (((28.0f * u + 3150.0f) * u + 62370.0f) * u + 135135.0f);
  return y < all_lanes(-1.0f) ? all_lanes(-1.0f) : (all_lanes(1.0f) < y ? all_lanes(1.0f) : y);
}

}  // namespace tonvel_instruments::engines::common
