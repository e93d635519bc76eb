#include "tonvel_dsp/core/delay_line.hpp"

#include <algorithm>
#include <bit>

namespace tonvel_dsp::core {

size_t DelayLine::length_for(size_t n) {
  // The smallest power of two strictly above n + 3 is the smallest one at
  // least n + 4: room for the delay plus the taps of an interpolating read.
  return std::max<size_t>(8, std::bit_ceil(n + 4));
}

DelayLine::DelayLine(size_t n)
    : buffer(length_for(n), 0.0f), mask(static_cast<uint32_t>(buffer.size() - 1)) {}

void DelayLine::clear() { std::fill(buffer.begin(), buffer.end(), 0.0f); }

}  // namespace tonvel_dsp::core
