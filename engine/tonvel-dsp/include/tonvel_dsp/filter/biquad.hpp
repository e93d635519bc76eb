#pragma once
// A biquad in transposed direct form II whose coefficients can glide: a new
// target is reached linearly over 256 samples and lands exactly on the target
// at the 256th, so parameter changes do not click.

#include <cstdint>
#include <span>

#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/filter/biquad_coefs.hpp"

namespace tonvel_dsp::filter {

struct Biquad {
  static constexpr uint32_t kRampSamples = 256;

  BiquadCoefs current;
  BiquadCoefs target;
  BiquadCoefs steps{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // per-sample change of each coefficient
  uint32_t ramp = 0;                                 // samples of ramp left
  float z1 = 0.0f;
  float z2 = 0.0f;

  // Jumps to the coefficients at once; the state is kept.
  void set_now(const BiquadCoefs& c) {
    current = c;
    target = c;
    ramp = 0;
  }

  // Starts a 256-sample glide from the current coefficients to c.
  void set_target(const BiquadCoefs& c) {
    target = c;
    steps.b0 = (target.b0 - current.b0) * 0.00390625f;
    steps.b1 = (target.b1 - current.b1) * 0.00390625f;
    steps.b2 = (target.b2 - current.b2) * 0.00390625f;
    steps.a1 = (target.a1 - current.a1) * 0.00390625f;
    steps.a2 = (target.a2 - current.a2) * 0.00390625f;
    ramp = kRampSamples;
  }

  // One sample (the body of process).
  float tick(float x) {
    if (ramp > 0) {
      --ramp;
      if (ramp == 0) {
        current = target;
      } else {
        current.b0 += steps.b0;
        current.b1 += steps.b1;
        current.b2 += steps.b2;
        current.a1 += steps.a1;
        current.a2 += steps.a2;
      }
    }
    const float y = z1 + current.b0 * x;
    z1 = core::flush(z2 + (current.b1 * x - current.a1 * y));
    z2 = core::flush(current.b2 * x - current.a2 * y);
    return y;
  }

  // Filters the block in place.
  void process(std::span<float> samples) {
    for (float& s : samples) s = tick(s);
  }
};

}  // namespace tonvel_dsp::filter
