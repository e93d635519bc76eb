#include "tonvel_dsp/filter/allpass1.hpp"

#include <cmath>

namespace tonvel_dsp::filter {

float Allpass1::phase_delay(float a, float w) {
  // At DC the phase delay tends to (1 - a) / (1 + a).
  if (w <= 0.0f) return (1.0f - a) / (1.0f + a);
  const double ad = a;
  const double wd = w;
  const double s = std::sin(wd);
  const double c = std::cos(wd);
  const double phi = std::atan2(-s, c + ad) - std::atan2(-ad * s, 1.0 + ad * c);
  return static_cast<float>(-phi / wd);
}

}  // namespace tonvel_dsp::filter
