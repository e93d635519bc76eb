/*
 * The history is sized at twice the tap count and zeroed, and clear re-zeroes it and resets the
 * position to 0.
 */
#include "tonvel_dsp/filter/fir.hpp"

#include <algorithm>
#include <utility>

namespace tonvel_dsp::filter {

Fir::Fir(std::vector<float> fir_taps)
    : taps(std::move(fir_taps)), history(2 * taps.size(), 0.0f), position(0) {}

void Fir::clear() {
  std::fill(history.begin(), history.end(), 0.0f);
  position = 0;
}

}  // namespace tonvel_dsp::filter
