#pragma once
// Equal-power panning of a note start, by position or by pitch.

#include <cmath>

#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_instruments::engines::common {

struct PanGains {
  float left, right;
};

// Equal-power gains for a position p in [-1, 1] (left to right), both
// √2·(1/√2) = 1 in the centre.
inline PanGains equal_power_pan(float p) {
  const float angle = (p + 1.0f) * tonvel_base::f32::kPi / 4.0f;
  return {std::cos(angle) * 1.4142135f, std::sin(angle) * 1.4142135f};
}

// Equal-power gains for a note placed by its pitch: `centre` sits in the
// middle and `spread` semitones either side reach the edges; `width` then
// narrows or widens the placement, limited to the edges again.
inline PanGains pitch_pan(float pitch, float centre, float spread, float width) {
  namespace core = tonvel_dsp::core;
  const float p = core::clamp((pitch - centre) / spread, core::bounds(-1.0f, 1.0f));
  return equal_power_pan(core::clamp(p * width, core::bounds(-1.0f, 1.0f)));
}

}  // namespace tonvel_instruments::engines::common
