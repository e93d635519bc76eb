#pragma once
// The two halves of a fader's block: the gain ramp applied to one channel,
// and the levels the strip meter takes from what came out.

#include <cstdint>

namespace tonvel_runtime::plan {

// out = in times a gain that moves linearly from g0 (before the block) to
// g1 (at its last frame), rounded to float frame by frame.
void apply_gain_ramp(const float* in, float* out, double g0, double g1, std::uint64_t frames);

struct BlockLevels {
  float peak_left = 0.0f;
  float peak_right = 0.0f;
  // Sums of the squares in double, frame after frame.
  double sum_squares_left = 0.0;
  double sum_squares_right = 0.0;
  // Frames whose louder channel reached full scale.
  std::uint32_t clipped = 0;
};

BlockLevels block_levels(const float* left, const float* right, std::uint64_t frames);

}  // namespace tonvel_runtime::plan
