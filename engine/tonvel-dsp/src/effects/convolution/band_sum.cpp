// The partitioned convolution's multiply-add, band by band, for each
// instruction set.

#include "band_sum.hpp"

#include <algorithm>
#include <cstring>

namespace tonvel_dsp::effects::convolution {

namespace {

constexpr uint32_t kBand = SpectrumBands::kBandBins;

// Vectors of 4 (SSE) and 8 (AVX) floats. Arithmetic on them is the same
// IEEE operation in each lane as on a float.
using Floats4 = float __attribute__((vector_size(16)));
using Floats8 = float __attribute__((vector_size(32)));

// The rows of a band in the order of the sum: the delay line's rows from
// `newest` to the end, then from the start up to `newest`.
struct RowRuns {
  uint32_t from[2];
  uint32_t count[2];
};

RowRuns runs_from(uint32_t newest, uint32_t partitions) {
  return {{newest, 0}, {partitions - newest, newest}};
}

// A full band with its sums in registers: kBand / lanes vectors of real
// and of imaginary sums.
template <class V>
[[gnu::always_inline]] inline void sum_full_band(const float* x, const float* h, RowRuns runs,
                                                 float* out_re, float* out_im) {
  constexpr uint32_t kLanes = sizeof(V) / sizeof(float);
  constexpr uint32_t kVectors = kBand / kLanes;
  constexpr size_t kRow = 2 * kBand;
  V re[kVectors] = {};
  V im[kVectors] = {};
  const float* hp = h;
  for (int r = 0; r < 2; ++r) {
    const float* xp = x + runs.from[r] * kRow;
    for (uint32_t i = 0; i < runs.count[r]; ++i, xp += kRow, hp += kRow) {
#pragma GCC unroll 4
      for (uint32_t v = 0; v < kVectors; ++v) {
        V xr, xi, hr, hi;
        std::memcpy(&xr, xp + v * kLanes, sizeof(V));
        std::memcpy(&xi, xp + kBand + v * kLanes, sizeof(V));
        std::memcpy(&hr, hp + v * kLanes, sizeof(V));
        std::memcpy(&hi, hp + kBand + v * kLanes, sizeof(V));
        re[v] += xr * hr - xi * hi;
        im[v] += xr * hi + xi * hr;
      }
    }
  }
#pragma GCC unroll 4
  for (uint32_t v = 0; v < kVectors; ++v) {
    std::memcpy(out_re + v * kLanes, &re[v], sizeof(V));
    std::memcpy(out_im + v * kLanes, &im[v], sizeof(V));
  }
}

// A narrower last band (the Nyquist bin, or all bins of a small partition
// size), one float at a time with its sums in memory.
void sum_narrow_band(const float* x, const float* h, uint32_t width, RowRuns runs, float* out_re,
                     float* out_im) {
  std::fill_n(out_re, width, 0.0f);
  std::fill_n(out_im, width, 0.0f);
  const size_t row = 2 * static_cast<size_t>(width);
  const float* hp = h;
  for (int r = 0; r < 2; ++r) {
    const float* xp = x + runs.from[r] * row;
    for (uint32_t i = 0; i < runs.count[r]; ++i, xp += row, hp += row) {
      for (uint32_t k = 0; k < width; ++k) {
        out_re[k] += xp[k] * hp[k] - xp[width + k] * hp[width + k];
        out_im[k] += xp[k] * hp[width + k] + xp[width + k] * hp[k];
      }
    }
  }
}

template <class V>
[[gnu::always_inline]] inline void sum_bands(const SpectrumBands& inputs, uint32_t newest,
                                             const SpectrumBands& response, uint32_t partitions,
                                             float* sum_re, float* sum_im) {
  const RowRuns runs = runs_from(newest, partitions);
  for (uint32_t b = 0; b < inputs.band_count(); ++b) {
    const uint32_t width = inputs.band_width(b);
    float* re = sum_re + b * kBand;
    float* im = sum_im + b * kBand;
    if (width == kBand) {
      sum_full_band<V>(inputs.band(b), response.band(b), runs, re, im);
    } else {
      sum_narrow_band(inputs.band(b), response.band(b), width, runs, re, im);
    }
  }
}

void sum_baseline(const SpectrumBands& inputs, uint32_t newest, const SpectrumBands& response,
                  uint32_t partitions, float* sum_re, float* sum_im) {
  sum_bands<Floats4>(inputs, newest, response, partitions, sum_re, sum_im);
}

[[gnu::target("avx2")]] void sum_avx2(const SpectrumBands& inputs, uint32_t newest,
                                      const SpectrumBands& response, uint32_t partitions,
                                      float* sum_re, float* sum_im) {
  sum_bands<Floats8>(inputs, newest, response, partitions, sum_re, sum_im);
}

}  // namespace

bool simd_level_supported(SimdLevel level) {
  switch (level) {
    case SimdLevel::Avx2:
      return __builtin_cpu_supports("avx2");
    case SimdLevel::Baseline:
      return true;
  }
  return false;
}

SimdLevel best_simd_level() {
  return simd_level_supported(SimdLevel::Avx2) ? SimdLevel::Avx2 : SimdLevel::Baseline;
}

void sum_products(const SpectrumBands& inputs, uint32_t newest, const SpectrumBands& response,
                  uint32_t partitions, float* sum_re, float* sum_im, SimdLevel level) {
  if (level == SimdLevel::Avx2) {
    sum_avx2(inputs, newest, response, partitions, sum_re, sum_im);
  } else {
    sum_baseline(inputs, newest, response, partitions, sum_re, sum_im);
  }
}

}  // namespace tonvel_dsp::effects::convolution
