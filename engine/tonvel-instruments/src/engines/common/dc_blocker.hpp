#pragma once
// The DC blocker after the engines' strings and tubes: a one-zero, one-pole
// high-pass, out = x − x_prev + r·out_prev, with the pole r = 1 − 2π·fc / rate
// for a corner fc of a few Hz.

#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_instruments::engines::common {

struct DcBlocker {
  float r = 0.0f;
  float x_prev = 0.0f;
  float y_prev = 0.0f;

  DcBlocker(float corner_hz, float rate) : r(1.0f - tonvel_base::f32::kTwoPi * corner_hz / rate) {}
  DcBlocker() = default;

  void clear() {
    x_prev = 0.0f;
    y_prev = 0.0f;
  }

  // One sample. The output is returned as computed; the memory keeps it
  // flushed.
  float tick(float x) {
    const float y = x - x_prev + r * y_prev;
    x_prev = x;
    y_prev = tonvel_dsp::core::flush(y);
    return y;
  }
};

}  // namespace tonvel_instruments::engines::common
