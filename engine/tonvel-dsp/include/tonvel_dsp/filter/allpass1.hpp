#pragma once
// The first-order all-pass (a + z^-1) / (1 + a·z^-1), used to tune waveguide
// loops by a fraction of a sample and in phaser-like structures.

#include <cmath>

#include "tonvel_dsp/core/flush.hpp"

namespace tonvel_dsp::filter {

struct Allpass1 {
  float a = 0.0f;
  float x1 = 0.0f;  // previous input
  float y1 = 0.0f;  // previous output (flushed)

  // The coefficient is limited to [-0.999, 0.999] to keep the pole inside the
  // unit circle.
  explicit Allpass1(float coefficient) : a(std::fmin(std::fmax(coefficient, -0.999f), 0.999f)) {}
  Allpass1() = default;

  // Returns the unflushed output; only the stored state is flushed.
  float tick(float x) {
    const float y = x1 + a * (x - y1);
    x1 = x;
    y1 = core::flush(y);
    return y;
  }

  // Phase delay in samples of the all-pass with coefficient a at angular
  // frequency w (radians per sample).
  static float phase_delay(float a, float w);
};

}  // namespace tonvel_dsp::filter
