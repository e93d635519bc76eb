#pragma once
// A set of spectra of the partitioned convolution (the response's partitions
// or the input's delay line), stored band by band.
//
// Band b holds bins kBandBins·b … kBandBins·b + w − 1 (w = kBandBins except
// for a narrower last band) of every spectrum: one row of 2w floats per
// spectrum, the w real parts then the w imaginary parts, rows of spectra
// 0, 1, 2 … one after another. Summing one bin's products over all
// partitions then reads each band as two contiguous streams, and the band's
// sums can stay in registers for the whole sum rather than going through
// memory once per partition.

#include <cstdint>
#include <vector>

#include "tonvel_dsp/core/aligned_allocator.hpp"

namespace tonvel_dsp::effects::convolution {

class SpectrumBands {
 public:
  // Bins per band: 16 floats of real parts and 16 of imaginary parts, one
  // 64-byte cache line each.
  static constexpr uint32_t kBandBins = 16;

  // Room for `capacity` spectra of `bins` bins each, all zero.
  SpectrumBands(uint32_t bins, uint32_t capacity);

  uint32_t bins() const { return bins_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t band_count() const { return (bins_ + kBandBins - 1) / kBandBins; }
  uint32_t band_width(uint32_t band) const;

  // Stores bins 0 … bins − 1 of re + j·im as spectrum `index`.
  void store(uint32_t index, const float* re, const float* im);
  void clear();

  // Row of spectrum 0 in band `band`; spectrum i follows at 2·i·width.
  const float* band(uint32_t band) const { return data_.data() + offset(band); }

 private:
  size_t offset(uint32_t band) const;

  uint32_t bins_;
  uint32_t capacity_;
  std::vector<float, core::AlignedAllocator<float, 64>> data_;
};

}  // namespace tonvel_dsp::effects::convolution
