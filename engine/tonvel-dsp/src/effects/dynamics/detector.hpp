#pragma once
// The level detection the gate and the expander share, and the dB level of
// a linear peak the compressor uses too.

#include <algorithm>
#include <cmath>

namespace tonvel_dsp::effects::dynamics {

// Level floor before a logarithm (-140 dBFS).
inline constexpr float kLevelFloor = 0.0000001f;

// Fall time of the gate's and expander's peak envelope.
inline constexpr float kEnvelopeFallSeconds = 0.01f;

inline float level_db(float linear) { return 20.0f * std::log10(std::max(linear, kLevelFloor)); }

// Peak envelope with instant rise and an exponential fall.
inline float follow_peak(float envelope, float peak, float fall) {
  return envelope < peak ? peak : peak + fall * (envelope - peak);
}

}  // namespace tonvel_dsp::effects::dynamics
