// Banded storage of the partitioned convolution's spectra.

#include "tonvel_dsp/effects/convolution/spectrum_bands.hpp"

#include <algorithm>

namespace tonvel_dsp::effects::convolution {

// data_ starts zeroed and holds capacity_ rows of bins_ complex values, each bin kept as one real
// and one imaginary float.
SpectrumBands::SpectrumBands(uint32_t bins, uint32_t capacity)
    : bins_(bins), capacity_(capacity), data_(2 * static_cast<size_t>(bins) * capacity, 0.0f) {}

uint32_t SpectrumBands::band_width(uint32_t band) const {
  // Every band is kBandBins wide except the last, which takes what remains. With bins_ =
  // 2·kBandBins + 5, band 2 is 5 bins wide.
  return std::min(kBandBins, bins_ - band * kBandBins);
}

// Every band before `band` is full and holds `capacity_` rows.
size_t SpectrumBands::offset(uint32_t band) const {
  return 2 * static_cast<size_t>(capacity_) * kBandBins * band;
}

void SpectrumBands::store(uint32_t index, const float* re, const float* im) {
  for (uint32_t b = 0; b < band_count(); ++b) {
    const uint32_t w = band_width(b);
    // Inside band b, row `index` starts 2·w·index floats into the band. It holds the band's w real
    // values followed by its w imaginary values.
    float* row = data_.data() + offset(b) + 2 * static_cast<size_t>(w) * index;
    std::copy_n(re + b * kBandBins, w, row);
    std::copy_n(im + b * kBandBins, w, row + w);
  }
}

// Zeroes every stored row and keeps the sizes.
void SpectrumBands::clear() { std::fill(data_.begin(), data_.end(), 0.0f); }

}  // namespace tonvel_dsp::effects::convolution
