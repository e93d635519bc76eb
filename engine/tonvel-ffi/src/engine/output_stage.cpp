#include "engine/output_stage.hpp"

#include <cmath>

namespace tonvel_ffi::engine {
namespace {

// Below these the gain counts as unity and as not moving.
inline constexpr float kUnityTolerance = 0.000001f;
inline constexpr float kStepTolerance = 0.000000001f;

// Clamps without touching NaN (both comparisons are false for it).
float clamp_unit(float v) {
  if (v > 1.0f) return 1.0f;
  if (v < -1.0f) return -1.0f;
  return v;
}

}  // namespace

void apply_monitor_gain(float target, float& current, float* left, float* right, std::uint32_t frames) {
  const float step = (target - current) / static_cast<float>(frames);
  if (std::fabs(target - 1.0f) > kUnityTolerance || std::fabs(step) > kStepTolerance) {
    float gain = current;
    for (std::uint32_t i = 0; i < frames; ++i) {
      gain += step;
      left[i] *= gain;
      right[i] *= gain;
    }
  }
  current = target;
}

std::uint64_t clip_frames(float* left, float* right, std::uint32_t frames) {
  std::uint64_t clipped = 0;
  for (std::uint32_t i = 0; i < frames; ++i) {
    if (std::fabs(left[i]) > 1.0f || std::fabs(right[i]) > 1.0f) {
      left[i] = clamp_unit(left[i]);
      right[i] = clamp_unit(right[i]);
      ++clipped;
    }
  }
  return clipped;
}

}  // namespace tonvel_ffi::engine
