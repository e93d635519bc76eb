// The convolver head's dot products for each instruction set.

#include "head_sum.hpp"

#include <cstring>

#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_dsp::effects::convolution {

namespace {

using core::Lanes, core::Lanes8, core::SimdLevel;

constexpr uint32_t kPartialSums = 8;

inline float fold_partial_sums(const float* s) {
  return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}

// Outputs j … j + kOutputs − 1 side by side: each loaded tap serves all of
// them, and their sums are independent chains the processor overlaps. The
// eight partial sums of an output are kPartialSums / lanes vectors.
template <class V, uint32_t kOutputs>
[[gnu::always_inline]] inline void head_group(const float* taps, uint32_t n, const float* first,
                                              float* out) {
  constexpr uint32_t kLanes = sizeof(V) / sizeof(float);
  constexpr uint32_t kVectors = kPartialSums / kLanes;
  V sums[kOutputs][kVectors] = {};
  for (uint32_t k = 0; k < n; k += kPartialSums) {
#pragma GCC unroll 2
    for (uint32_t v = 0; v < kVectors; ++v) {
      V t;
      std::memcpy(&t, taps + k + v * kLanes, sizeof(V));
#pragma GCC unroll 4
      for (uint32_t o = 0; o < kOutputs; ++o) {
        // Output o's window starts one sample lower than output o − 1's.
        V x;
        std::memcpy(&x, first - o + k + v * kLanes, sizeof(V));
        sums[o][v] += t * x;
      }
    }
  }
#pragma GCC unroll 4
  for (uint32_t o = 0; o < kOutputs; ++o) {
    float s[kPartialSums];
    std::memcpy(s, sums[o], sizeof s);
    out[o] = fold_partial_sums(s);
  }
}

template <class V, uint32_t kOutputs>
[[gnu::always_inline]] inline void head_run(const float* taps, uint32_t n, const float* windows,
                                            uint32_t run, float* out) {
  uint32_t j = 0;
  for (; j + kOutputs <= run; j += kOutputs) head_group<V, kOutputs>(taps, n, windows + n - j, out + j);
  for (; j < run; ++j) head_group<V, 1>(taps, n, windows + n - j, out + j);
}

void head_baseline(const float* taps, uint32_t n, const float* windows, uint32_t run, float* out) {
  head_run<Lanes, 2>(taps, n, windows, run, out);
}

[[gnu::target("avx2")]] void head_avx2(const float* taps, uint32_t n, const float* windows,
                                       uint32_t run, float* out) {
  head_run<Lanes8, 4>(taps, n, windows, run, out);
}

}  // namespace

void head_outputs(const float* taps, uint32_t n, const float* windows, uint32_t run, float* out,
                  SimdLevel level) {
  if (level >= SimdLevel::Avx2) {
    head_avx2(taps, n, windows, run, out);
  } else {
    head_baseline(taps, n, windows, run, out);
  }
}

}  // namespace tonvel_dsp::effects::convolution
