// The true-peak detector's interpolation, for each instruction set.

#include "analysis/meters/true_peak_scan.hpp"

#include <cmath>
#include <cstring>

#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_dsp::analysis::meters {

namespace {

constexpr std::size_t kTaps = TruePeak::kTaps;
constexpr std::size_t kPhases = TruePeak::kPhases;

// One sample's interpolated values, one float at a time.
float scan_one(const float* newest, const TruePeakTaps& taps, float peak) {
  // For each phase, takes the dot product of that phase's taps with the newest sample and the
  // kTaps − 1 before it; newest[-j] walks back in time, so j = kTaps − 1 reads the oldest sample.
  for (std::size_t i = 0; i < kPhases; ++i) {
    float y = 0.0f;
    for (std::size_t j = 0; j < kTaps; ++j) y += taps[i][j] * newest[-static_cast<std::ptrdiff_t>(j)];
    peak = core::at_least(std::fabs(y), peak);
  }
  return peak;
}

// V holds the values of consecutive samples. The running maxima keep a lane
// where y or −y is larger, which is |y| without an abs, and never a NaN.
template <class V>
[[gnu::always_inline]] inline float scan(const float* window, std::size_t count,
                                         const TruePeakTaps& taps, float peak) {
  // kWidth is the number of floats per vector, for example 8 for a 32-byte vector; each lane
  // computes one consecutive sample's interpolated values.
  constexpr std::size_t kWidth = sizeof(V) / sizeof(float);
  V most{};
  std::size_t m = 0;
  for (; m + kWidth <= count; m += kWidth) {
    const float* newest = window + kTaps - 1 + m;
#pragma GCC unroll 4
    for (std::size_t i = 0; i < kPhases; ++i) {
      V y{};
#pragma GCC unroll 12
      for (std::size_t j = 0; j < kTaps; ++j) {
        V x;
        // memcpy loads kWidth consecutive floats starting at newest − j without any alignment
        // demand, so lane l holds the sample at newest[l − j] and accumulates the output for
        // sample m + l.
        std::memcpy(&x, newest - j, sizeof x);
        y += taps[i][j] * x;
      }
      // most starts at zero and only grows, and a NaN fails both comparisons, so every lane stays
      // non-negative and NaN-free.
      most = y > most ? y : most;
      most = -y > most ? -y : most;
    }
  }
  // The lanes are folded into peak, and the count % kWidth samples left over go through scan_one;
  // for example, count 100 with width 16 gives 96 samples in vectors and 4 one at a time.
  for (std::size_t k = 0; k < kWidth; ++k) peak = core::at_least(most[k], peak);
  for (; m < count; ++m) peak = scan_one(window + kTaps - 1 + m, taps, peak);
  return peak;
}

float scan_baseline(const float* window, std::size_t count, const TruePeakTaps& taps, float peak) {
  return scan<core::Lanes>(window, count, taps, peak);
}

// The target attribute lets the always-inline scan body compile with AVX2 instructions here; this
// function is reached only through the Avx2 case of the dispatch.
[[gnu::target("avx2")]] float scan_avx2(const float* window, std::size_t count,
                                        const TruePeakTaps& taps, float peak) {
  return scan<core::Lanes8>(window, count, taps, peak);
}

[[gnu::target("avx512f")]] float scan_avx512(const float* window, std::size_t count,
                                             const TruePeakTaps& taps, float peak) {
  return scan<core::Lanes16>(window, count, taps, peak);
}

}  // namespace

// Chooses the scan by level; Baseline, and any value not listed, falls through to scan_baseline.
float true_peak_scan(const float* window, std::size_t count, const TruePeakTaps& taps, float peak,
                     core::SimdLevel level) {
  switch (level) {
    case core::SimdLevel::Avx512: return scan_avx512(window, count, taps, peak);
    case core::SimdLevel::Avx2: return scan_avx2(window, count, taps, peak);
    case core::SimdLevel::Baseline: break;
  }
  return scan_baseline(window, count, taps, peak);
}

}  // namespace tonvel_dsp::analysis::meters
