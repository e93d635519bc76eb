#pragma once
// A direct-form FIR filter. The history is stored twice (positions p and
// p + n) so that the newest n samples are always contiguous; the position
// moves backwards so that taps[0] weighs the newest sample.

#include <cstdint>
#include <vector>

namespace tonvel_dsp::filter {

struct Fir {
  std::vector<float> taps;
  std::vector<float> history;  // 2n samples
  uint32_t position = 0;

  explicit Fir(std::vector<float> fir_taps);
  Fir() = default;

  // Stores x and returns the filter output (0 for a filter without taps).
  float process(float x) {
    const uint32_t n = static_cast<uint32_t>(taps.size());
    if (n == 0) return 0.0f;
    push(x);
    const float* h = history.data() + position;
    float sum = 0.0f;
    for (uint32_t k = 0; k < n; ++k) sum += taps[k] * h[k];
    return sum;
  }

  // Stores x without computing an output.
  void push(float x) {
    const uint32_t n = static_cast<uint32_t>(taps.size());
    if (n == 0) return;
    position = (position == 0 ? n : position) - 1;
    history[position] = x;
    history[position + n] = x;
  }

  void clear();
};

}  // namespace tonvel_dsp::filter
