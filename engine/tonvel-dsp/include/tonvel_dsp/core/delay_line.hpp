#pragma once
// A delay line whose length is a power of two, so that every index is wrapped
// with a mask. Delays are in samples; a read of delay d comes before the write
// of the same tick and returns the sample written d ticks ago.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tonvel_base/saturate.hpp"

namespace tonvel_dsp::core {

// The read of DelayLine::read_linear from a line whose samples lie `stride`
// floats apart (several lines stored side by side), sample j at
// samples[j · stride].
inline float read_linear_strided(const float* samples, std::size_t stride, uint32_t mask,
                                 uint32_t write_index, float d) {
  const float fi = std::floor(d);
  const uint32_t i = tonvel_base::saturating_cast<uint32_t>(fi);
  const float f = d - fi;
  const float a = samples[((write_index - i) & mask) * stride];
  const float b = samples[((write_index - i - 1) & mask) * stride];
  return a + f * (b - a);
}

struct DelayLine {
  std::vector<float> buffer;
  uint32_t mask = 0;
  uint32_t write_index = 0;

  // A zeroed line of max(8, smallest power of two > n + 3) samples, so that a
  // delay of n plus interpolation taps always fits.
  explicit DelayLine(size_t n);
  DelayLine() : DelayLine(0) {}

  static size_t length_for(size_t n);

  size_t size() const { return buffer.size(); }

  // Zeroes the samples; the write index stays where it is.
  void clear();

  void write(float x) {
    buffer[write_index] = x;
    write_index = (write_index + 1) & mask;
  }

  // Integer delay d >= 1.
  float read(uint32_t d) const { return buffer[(write_index - d) & mask]; }

  // Fractional delay d >= 1, linear between delays floor(d) and floor(d) + 1.
  float read_linear(float d) const {
    return read_linear_strided(buffer.data(), 1, mask, write_index, d);
  }
};

}  // namespace tonvel_dsp::core
