#include "tonvel_dsp/analysis/meters/levels.hpp"

#include <cmath>

#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_dsp::analysis::meters {

float sample_peak(std::span<const float> samples) {
  // The largest magnitude does not depend on the order it is looked for
  // in, and a NaN is never taken (as std::fmax would not): four lanes
  // each keep their own, without a library call per sample.
  core::Lanes lanes{};
  std::size_t k = 0;
  for (; k + core::kLaneCount <= samples.size(); k += core::kLaneCount) {
    lanes = core::max_lanes(lanes, core::abs_lanes(core::load_lanes(samples.data() + k)));
  }
  float peak = 0.0f;
  for (std::size_t i = 0; i < core::kLaneCount; ++i) peak = lanes[i] > peak ? lanes[i] : peak;
  for (; k < samples.size(); ++k) {
    const float a = std::fabs(samples[k]);
    peak = a > peak ? a : peak;
  }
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
