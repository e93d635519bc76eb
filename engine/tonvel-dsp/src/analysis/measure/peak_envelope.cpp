/*
 * Splits the samples into consecutive blocks (a block size of 0 acts as 1) and keeps each block's
 * largest magnitude. The last block may be shorter, so 10 samples in blocks of 4 give 3 values.
 */
#include "tonvel_dsp/analysis/measure/peak_envelope.hpp"

#include <algorithm>
#include <cmath>

namespace tonvel_dsp::analysis::measure {

std::vector<float> peak_envelope(std::span<const float> samples, size_t block) {
  block = std::max<size_t>(block, 1);
  std::vector<float> env;
  env.reserve(samples.size() / block + 1);
  for (size_t at = 0; at < samples.size(); at += block) {
    const size_t end = std::min(samples.size(), at + std::min(block, samples.size() - at));
    float peak = 0.0f;
    for (size_t i = at; i < end; ++i) peak = std::fmax(peak, std::fabs(samples[i]));
    env.push_back(peak);
  }
  return env;
}

}  // namespace tonvel_dsp::analysis::measure
