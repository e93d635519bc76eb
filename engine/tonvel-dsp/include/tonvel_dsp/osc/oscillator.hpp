#pragma once
// The band-limited oscillator of the synthesizers: sine, triangle, saw, square
// and pulse. The phase is in cycles and the increment in cycles per sample
// (frequency / sample rate); the discontinuities of saw, square and pulse are
// smoothed with polyBLEP and the corners of the triangle with polyBLAMP.

#include <cmath>
#include <cstdint>

#include "tonvel_base/pi.hpp"
#include "tonvel_dsp/core/clamp.hpp"

namespace tonvel_dsp::osc {

// Band-limited step correction at phase u in [0, 1) for increment dt.
inline float poly_blep(float u, float dt) {
  if (u < dt) {
    const float x = u / dt;
    return 2.0f * x - x * x - 1.0f;
  }
  if (u > 1.0f - dt) {
    const float x = (u - 1.0f) / dt;
    return x * x + 2.0f * x + 1.0f;
  }
  return 0.0f;
}

// Band-limited ramp correction (the integral of the step correction).
inline float poly_blamp(float u, float dt) {
  if (u < dt) {
    const float x = 1.0f - u / dt;
    return x * x * x / 6.0f;
  }
  if (u > 1.0f - dt) {
    const float x = (u - 1.0f) / dt + 1.0f;
    return x * x * x / 6.0f;
  }
  return 0.0f;
}

struct Oscillator {
  static constexpr uint8_t kSine = 0;
  static constexpr uint8_t kTriangle = 1;
  static constexpr uint8_t kSaw = 2;
  static constexpr uint8_t kSquare = 3;
  static constexpr uint8_t kPulse = 4;  // any shape above 4 behaves as pulse

  float phase = 0.0f;        // cycles, in [0, 1)
  float increment = 0.0f;    // cycles per sample
  float sample_rate = 48000.0f;
  float pulse_width = 0.5f;  // duty cycle, in [0.02, 0.98]
  uint8_t shape = kSine;

  // increment = freq / rate limited to [0, 0.49]; a NaN frequency stops the
  // phase like a negative one.
  void set_freq(float freq) {
    increment = core::at_most(core::at_least(freq / sample_rate, 0.0f), 0.49f);
  }

  void set_pulse_width(float w) { pulse_width = core::at_most(core::at_least(w, 0.02f), 0.98f); }

  // The current shape's value at the current phase; then the phase advances.
  float tick_pm() {
    const float t = phase;
    const float dt = increment;
    float out;
    switch (shape) {
      case kSine:
        out = std::sin(tonvel_base::f32::kTwoPi * t);
        break;
      case kTriangle: {
        float t2 = t + 0.5f;
        if (t2 >= 1.0f) t2 -= 1.0f;
        out = 2.0f * std::fabs(2.0f * t - 1.0f) - 1.0f - 8.0f * dt * poly_blamp(t, dt) +
              8.0f * dt * poly_blamp(t2, dt);
        break;
      }
      case kSaw:
        out = (2.0f * t - 1.0f) - poly_blep(t, dt);
        break;
      default: {
        const float w = shape == kSquare ? 0.5f : pulse_width;
        const float naive = t < w ? 1.0f : -1.0f;
        float t2 = t + 1.0f - w;
        if (t2 >= 1.0f) t2 -= 1.0f;
        out = naive + poly_blep(t, dt) - poly_blep(t2, dt) - (2.0f * w - 1.0f);
        break;
      }
    }
    phase = phase + increment;
    if (phase >= 1.0f) phase -= 1.0f;
    return out;
  }
};

}  // namespace tonvel_dsp::osc
