#pragma once
// The one-pole glide the effects put on a control value (a gain, a width, a
// delay time, a cutoff) so that a parameter change does not click.

#include "tonvel_dsp/core/flush.hpp"

namespace tonvel_dsp::effects {

// Each next() moves `current` towards `target`, keeping the fraction
// `coefficient` of the remaining distance; the coefficient comes from
// time_coefficient (level.hpp) for the glide's time constant. The value is
// flushed like any stored state: a non-finite target leaves 0 behind, not a
// NaN the glide could never leave.
struct Smoother {
  float coefficient = 0.0f;
  float current = 1.0f;
  float target = 1.0f;

  float next() { return current = core::flush(target + coefficient * (current - target)); }
};

}  // namespace tonvel_dsp::effects
