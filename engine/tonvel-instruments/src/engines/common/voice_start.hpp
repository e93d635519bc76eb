#pragma once
// Small note-start steps shared by the engines: the velocity limit and
// equal-power panning, by position or by pitch.

#include <cmath>

#include "tonvel_ir/util/fault.hpp"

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

// Equal-power gains for a note placed by its pitch: `centre` sits in the
// middle and `spread` semitones either side reach the edges; `width` then
// narrows or widens the placement, limited to the edges again.
inline PanGains pitch_pan(float pitch, float centre, float spread, float width) {
  using tonvel_ir::util::clamp;
  const float p = clamp((pitch - centre) / spread, -1.0f, 1.0f);
  return equal_power_pan(clamp(p * width, -1.0f, 1.0f));
}

}  // namespace tonvel_instruments::engines::common
