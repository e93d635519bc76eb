#pragma once
// Two-times oversampling with half-band FIR filters (a Kaiser-windowed sinc,
// β = 8, normalised to unit gain at 0 Hz). A round trip up, shape, down delays
// the signal by (n - 1) / 2 samples at the base rate.

#include <array>
#include <cstdint>
#include <vector>

#include "tonvel_dsp/filter/fir.hpp"

namespace tonvel_dsp::filter {

struct Oversampler2x {
  Fir up;    // interpolator
  Fir down;  // decimator

  // n must be odd (31 and 17 are the counts in use).
  static Oversampler2x with_taps(uint32_t n);
  // The taps that with_taps gives both filters.
  static std::vector<float> half_band_taps(uint32_t n);

  // Two samples at twice the rate: zero stuffing with gain 2.
  std::array<float, 2> upsample(float x) { return {up.process(2.0f * x), up.process(0.0f)}; }

  // One sample at the base rate; the odd sample is only stored.
  float downsample(float s0, float s1) {
    const float out = down.process(s0);
    down.push(s1);
    return out;
  }

  // Zeroes both histories.
  void clear() {
    up.clear();
    down.clear();
  }
};

}  // namespace tonvel_dsp::filter
