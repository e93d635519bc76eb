#include "tonvel_dsp/analysis/meters/levels.hpp"

#include <cmath>

namespace tonvel_dsp::analysis::meters {

float sample_peak(std::span<const float> samples) {
  float peak = 0.0f;
  for (float x : samples) peak = std::fmax(peak, std::fabs(x));
  return peak;
}

float rms(std::span<const float> samples) {
  if (samples.empty()) return 0.0f;
  double sum = 0.0;
  for (float x : samples) sum += static_cast<double>(x) * x;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

float dc_offset(std::span<const float> samples) {
  if (samples.empty()) return 0.0f;
  double sum = 0.0;
  for (float x : samples) sum += x;
  return static_cast<float>(sum / static_cast<double>(samples.size()));
}

}  // namespace tonvel_dsp::analysis::meters
