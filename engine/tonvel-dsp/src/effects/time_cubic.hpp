#pragma once
// Four-point Lagrange interpolation of a delay line, shared by the chorus
// and the flanger.

#include <cmath>

#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_ir/util/saturate.hpp"

namespace tonvel_dsp::effects::time {

// The line's value at fractional delay d = D + x (D = trunc(d), d >= 2) from
// the samples at delays D − 1 … D + 2. The delay is kept within the line so
// an out-of-range parameter can never read samples that wrapped around.
inline float read_cubic(const core::DelayLine& line, float d) {
  d = std::fmin(d, static_cast<float>(line.size()) - 3.0f);
  const float whole = std::trunc(d);
  const uint32_t k = tonvel_ir::util::saturating_cast<uint32_t>(whole);
  const float x = d - whole;
  const float sm1 = line.read(k - 1);
  const float s0 = line.read(k);
  const float s1 = line.read(k + 1);
  const float s2 = line.read(k + 2);
  return -x * (x - 1.0f) * (x - 2.0f) / 6.0f * sm1 + (x + 1.0f) * (x - 1.0f) * (x - 2.0f) / 2.0f * s0 -
         (x + 1.0f) * x * (x - 2.0f) / 2.0f * s1 + (x + 1.0f) * x * (x - 1.0f) / 6.0f * s2;
}

}  // namespace tonvel_dsp::effects::time
