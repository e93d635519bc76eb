#pragma once
// A bank of exponentially decaying sine partials, each a phasor rotated once
// per sample. The partials are kept as structure of arrays so that the
// rotation vectorises; the sum is formed in index order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tonvel_dsp::osc {

struct AdditiveBank {
  std::vector<float> re;     // real part of each phasor
  std::vector<float> im;     // imaginary part: the audible sine
  std::vector<float> cos;    // cosine of the per-sample rotation
  std::vector<float> sin;    // sine of the per-sample rotation
  std::vector<float> decay;  // per-sample amplitude factor
  uint32_t count = 0;        // partials in use

  explicit AdditiveBank(size_t capacity);
  AdditiveBank() = default;

  size_t capacity() const { return re.size(); }

  // Adds a partial of freq Hz and amplitude amp that falls 60 dB in t60
  // seconds (an infinite or NaN t60 never decays). Ignored when freq <= 0,
  // freq >= rate / 2 or the bank is full.
  void push(float freq, float amp, float t60, float rate);

  // Forgets every partial (a voice does this before pushing a new note's).
  void clear() { count = 0; }

  float tick() {
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
      const float r = re[i];
      const float m = im[i];
      sum += m;
      re[i] = decay[i] * (r * cos[i] - m * sin[i]);
      im[i] = decay[i] * (m * cos[i] + r * sin[i]);
    }
    return sum;
  }

  // out[t] = tick() for t = 0, 1, … in turn, with the same floats, but
  // several samples at a time: the partials' rotations side by side in SIMD
  // lanes and the sums of several samples formed together, each still in
  // index order.
  void render(std::span<float> out);
};

}  // namespace tonvel_dsp::osc
