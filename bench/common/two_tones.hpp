#pragma once
// The analysis benchmarks' input signal: tones of 440 Hz and 3150 Hz at
// amplitudes 0.4 and 0.2 sampled at `rate`, computed in double and stored as
// float. Shared so that a transform measured here and in a peer's library
// sees the same samples.

#include <cmath>
#include <cstddef>
#include <vector>

namespace tonvel_bench {

inline std::vector<float> two_tones(size_t n, double rate) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    x[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 440.0 * t) + 0.2 * std::sin(2 * M_PI * 3150.0 * t));
  }
  return x;
}

}  // namespace tonvel_bench
