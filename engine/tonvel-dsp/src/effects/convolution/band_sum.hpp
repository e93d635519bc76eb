#pragma once
// The frequency-domain multiply-add of the partitioned convolution: for
// each bin k, the sum over partitions i = 0 … P − 1 of X_i[k]·H_i[k], where
// X_i is the spectrum of the input block i blocks old and H_i the response's
// partition i. Every bin's sum starts from +0 and adds the terms in the
// order i = 0, 1, 2 …, each term taken as (xr·hr − xi·hi) + j(xr·hi + xi·hr)
// without fusing. The vector widths differ between instruction sets, the
// operations on each bin do not, so every level gives the same floats.

#include <cstdint>

#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_dsp/effects/convolution/spectrum_bands.hpp"

namespace tonvel_dsp::effects::convolution {

// Which end of the spectrum the bands are taken from. The result is the
// same; alternating the order from block to block lets a block start on
// the bands the previous one read last, which are still in the cache.
enum class BandOrder : uint8_t { Ascending, Descending };

// sum_re/sum_im[k] for k < bins: the delay line `inputs` holds the input
// spectrum i blocks old as spectrum (newest + i) mod partitions, and
// `response` partition i as spectrum i; both have the same bins, and
// newest < partitions.
void sum_products(const SpectrumBands& inputs, uint32_t newest, const SpectrumBands& response,
                  uint32_t partitions, float* sum_re, float* sum_im, BandOrder order,
                  core::SimdLevel level);

}  // namespace tonvel_dsp::effects::convolution
