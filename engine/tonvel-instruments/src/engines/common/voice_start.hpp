#pragma once
// Small note-start steps shared by the string and piano engines: the
// velocity limit and equal-power panning.

#include <cmath>

namespace tonvel_instruments::engines::common {

// A velocity limited to [0, 1]; NaN counts as silence.
inline float unit_velocity(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

struct PanGains {
  float left, right;
};

// Equal-power gains for a position p in [-1, 1] (left to right), both
// √2·(1/√2) = 1 in the centre.
inline PanGains equal_power_pan(float p) {
  const float angle = (p + 1.0f) * 3.1415927f / 4.0f;
  return {std::cos(angle) * 1.4142135f, std::sin(angle) * 1.4142135f};
}

}  // namespace tonvel_instruments::engines::common
