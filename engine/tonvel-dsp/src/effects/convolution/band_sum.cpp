// The partitioned convolution's multiply-add, band by band, for each
// instruction set.

#include "band_sum.hpp"

#include <algorithm>
#include <cstring>

#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_dsp::effects::convolution {

namespace {

constexpr uint32_t kBand = SpectrumBands::kBandBins;

using core::Lanes, core::Lanes8, core::SimdLevel;

// The rows of a band in the order of the sum: the delay line's rows from
// `newest` to the end, then from the start up to `newest`.
struct RowRuns {
  uint32_t from[2];
  uint32_t count[2];
};

RowRuns runs_from(uint32_t newest, uint32_t partitions) {
  return {{newest, 0}, {partitions - newest, newest}};
}

// One band's part of the sum: its rows in both sets and where its sums go.
struct Band {
  const float* x;
  const float* h;
  uint32_t width;
  float* sum_re;
  float* sum_im;
};

// Adds one row's products of a band narrower than kBand (the Nyquist bin,
// or all bins of a small partition size) to its sums, one float at a time.
inline void add_narrow_row(const float* xp, const float* hp, uint32_t width, float* re,
                           float* im) {
  for (uint32_t k = 0; k < width; ++k) {
    re[k] += xp[k] * hp[k] - xp[width + k] * hp[width + k];
    im[k] += xp[k] * hp[width + k] + xp[width + k] * hp[k];
  }
}

// A full band with its sums in registers: kBand / lanes vectors of real
// and of imaginary sums. A narrow band, if given, is summed in the same
// pass: its one-float sums are a chain of dependent additions through
// memory, slow on its own but hidden behind the full band's loads.
template <class V>
[[gnu::always_inline]] inline void sum_full_band(const Band& full, const Band* narrow,
                                                 RowRuns runs) {
  constexpr uint32_t kLanes = sizeof(V) / sizeof(float);
  constexpr uint32_t kVectors = kBand / kLanes;
  constexpr size_t kRow = 2 * kBand;
  V re[kVectors] = {};
  V im[kVectors] = {};
  float narrow_re[kBand] = {};
  float narrow_im[kBand] = {};
  const uint32_t narrow_width = narrow ? narrow->width : 0;
  const size_t narrow_row = 2 * static_cast<size_t>(narrow_width);
  const float* hp = full.h;
  const float* narrow_hp = narrow ? narrow->h : nullptr;
  for (int r = 0; r < 2; ++r) {
    const float* xp = full.x + runs.from[r] * kRow;
    const float* narrow_xp = narrow ? narrow->x + runs.from[r] * narrow_row : nullptr;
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
      if (narrow_width > 0) {
        add_narrow_row(narrow_xp, narrow_hp, narrow_width, narrow_re, narrow_im);
        narrow_xp += narrow_row;
        narrow_hp += narrow_row;
      }
    }
  }
#pragma GCC unroll 4
  for (uint32_t v = 0; v < kVectors; ++v) {
    std::memcpy(full.sum_re + v * kLanes, &re[v], sizeof(V));
    std::memcpy(full.sum_im + v * kLanes, &im[v], sizeof(V));
  }
  if (narrow) {
    std::copy_n(narrow_re, narrow_width, narrow->sum_re);
    std::copy_n(narrow_im, narrow_width, narrow->sum_im);
  }
}

// A narrow band alone, when the spectra have fewer than kBand bins.
void sum_narrow_band(const Band& band, RowRuns runs) {
  std::fill_n(band.sum_re, band.width, 0.0f);
  std::fill_n(band.sum_im, band.width, 0.0f);
  const size_t row = 2 * static_cast<size_t>(band.width);
  const float* hp = band.h;
  for (int r = 0; r < 2; ++r) {
    const float* xp = band.x + runs.from[r] * row;
    for (uint32_t i = 0; i < runs.count[r]; ++i, xp += row, hp += row) {
      add_narrow_row(xp, hp, band.width, band.sum_re, band.sum_im);
    }
  }
}

template <class V>
[[gnu::always_inline]] inline void sum_bands(const SpectrumBands& inputs, uint32_t newest,
                                             const SpectrumBands& response, uint32_t partitions,
                                             float* sum_re, float* sum_im, BandOrder order) {
  const RowRuns runs = runs_from(newest, partitions);
  const auto band = [&](uint32_t b) {
    return Band{inputs.band(b), response.band(b), inputs.band_width(b), sum_re + b * kBand,
                sum_im + b * kBand};
  };
  const uint32_t count = inputs.band_count();
  const bool has_narrow = inputs.band_width(count - 1) < kBand;
  const uint32_t full = has_narrow ? count - 1 : count;
  if (full == 0) {
    sum_narrow_band(band(0), runs);
    return;
  }
  const Band narrow = has_narrow ? band(full) : Band{};
  for (uint32_t i = 0; i < full; ++i) {
    const uint32_t b = order == BandOrder::Descending ? full - 1 - i : i;
    // Two copies of the loop: the one without a narrow band has no test
    // for it in its rows.
    if (b + 1 == full && has_narrow) {
      sum_full_band<V>(band(b), &narrow, runs);
    } else {
      sum_full_band<V>(band(b), nullptr, runs);
    }
  }
}

void sum_baseline(const SpectrumBands& inputs, uint32_t newest, const SpectrumBands& response,
                  uint32_t partitions, float* sum_re, float* sum_im, BandOrder order) {
  sum_bands<Lanes>(inputs, newest, response, partitions, sum_re, sum_im, order);
}

[[gnu::target("avx2")]] void sum_avx2(const SpectrumBands& inputs, uint32_t newest,
                                      const SpectrumBands& response, uint32_t partitions,
                                      float* sum_re, float* sum_im, BandOrder order) {
  sum_bands<Lanes8>(inputs, newest, response, partitions, sum_re, sum_im, order);
}

}  // namespace

void sum_products(const SpectrumBands& inputs, uint32_t newest, const SpectrumBands& response,
                  uint32_t partitions, float* sum_re, float* sum_im, BandOrder order,
                  SimdLevel level) {
  if (level >= SimdLevel::Avx2) {
    sum_avx2(inputs, newest, response, partitions, sum_re, sum_im, order);
  } else {
    sum_baseline(inputs, newest, response, partitions, sum_re, sum_im, order);
  }
}

}  // namespace tonvel_dsp::effects::convolution
