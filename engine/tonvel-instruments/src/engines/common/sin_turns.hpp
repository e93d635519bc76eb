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

// sin_turns of each lane, by the same operations, for any lane type of
// lanes.hpp (vectors by reference, as there).
template <class V>
[[gnu::always_inline]] inline void sin_turns_of(V& out, const V& p) {
  V half, quarter, minus_half, minus_quarter, whole;
  tonvel_dsp::core::splat(half, 0.5f);
  tonvel_dsp::core::splat(quarter, 0.25f);
  tonvel_dsp::core::splat(minus_half, -0.5f);
  tonvel_dsp::core::splat(minus_quarter, -0.25f);
  tonvel_dsp::core::floor_of(whole, p + half);
  V x = p - whole;
  x = x > quarter ? half - x : (x < minus_quarter ? minus_half - x : x);
  const V t = tonvel_base::f32::kTwoPi * x;
  const V t2 = t * t;
  out = t * (1.0f + t2 * (-0.16666667f + t2 * (0.008333334f + t2 * (-0.0001984127f +
                                                                     t2 * 2.7557319e-6f))));
}

inline tonvel_dsp::core::Lanes sin_turns_lanes(tonvel_dsp::core::Lanes p) {
  sin_turns_of(p, p);
  return p;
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

// tanh_pade of each lane, by the same operations, for any lane type of
// lanes.hpp (vectors by reference, as there).
template <class V>
[[gnu::always_inline]] inline void tanh_pade_of(V& out, const V& in) {
  V lo, hi, minus_one, one;
  tonvel_dsp::core::splat(lo, -4.97f);
  tonvel_dsp::core::splat(hi, 4.97f);
  tonvel_dsp::core::splat(minus_one, -1.0f);
  tonvel_dsp::core::splat(one, 1.0f);
  const V x = in < lo ? lo : (hi < in ? hi : in);
  const V u = x * x;
  const V y = x * (((u + 378.0f) * u + 17325.0f) * u + 135135.0f) /
              (((28.0f * u + 3150.0f) * u + 62370.0f) * u + 135135.0f);
  out = y < minus_one ? minus_one : (one < y ? one : y);
}

inline tonvel_dsp::core::Lanes tanh_pade_lanes(tonvel_dsp::core::Lanes x) {
  tanh_pade_of(x, x);
  return x;
}

}  // namespace tonvel_instruments::engines::common
