#pragma once
// A one-pole low-pass smoother: state += coefficient · (x - state).

#include <cmath>

#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_dsp::filter {

struct OnePole {
  float coefficient = 1.0f;
  float state = 0.0f;

  // Cutoff in Hz limited to [0.1, 0.49·rate] (a NaN cutoff counts as 0.1 Hz);
  // state 0.
  OnePole(float cutoff, float rate)
      : coefficient(1.0f - std::exp(-tonvel_base::f32::kTwoPi *
                                    core::clamp(std::fmax(cutoff, 0.1f), 0.1f, 0.49f * rate) /
                                    rate)) {}
  OnePole() = default;

  float tick(float x) {
    state = core::flush(state + coefficient * (x - state));
    return state;
  }
};

}  // namespace tonvel_dsp::filter
