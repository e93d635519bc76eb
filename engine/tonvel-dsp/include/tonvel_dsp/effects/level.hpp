#pragma once
// Level and smoothing conversions shared by the effects, in float.

#include <algorithm>
#include <cmath>

namespace tonvel_dsp::effects {

// 10^(dB/20), computed as exp(dB · ln(10)/20) so that every effect converts
// levels with the same rounding.
inline float db_to_gain(float db) { return std::exp(db * 0.115129255f); }

// Per-sample coefficient of a one-pole smoother with time constant
// `seconds` (at least 10 µs): exp(-1 / (T · rate)).
inline float time_coefficient(float seconds, float sample_rate) {
  return std::exp(-1.0f / (std::max(seconds, 0.00001f) * sample_rate));
}

}  // namespace tonvel_dsp::effects
