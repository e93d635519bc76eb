#pragma once
// The two halves of a fader's block: the gain ramp applied to one channel,
// and the levels the strip meter takes from what came out.

#include <bit>
#include <cstdint>

namespace tonvel_runtime::plan {

// out = in times a gain that moves linearly from g0 (before the block) to
// g1 (at its last frame), rounded to float frame by frame.
// Defined here to be inlined into each instruction set's build of the
// node loop (render.cpp), where its loops are vectorised for that set.
[[gnu::always_inline]] inline void apply_gain_ramp(const float* in, float* out, double g0, double g1,
                                                   std::uint64_t frames) {
  // The longest ramp counted in int32 (the count k + 1 must fit).
  constexpr std::uint64_t kLongestExactBlock = std::uint64_t{1} << 30;
  const double step = g1 - g0;
  if (step == 0.0) {
    // A zero step times any t in (0, 1] is the step itself: every frame
    // gets the same gain, computed once.
    const float g = static_cast<float>(g0 + step);
    for (std::uint64_t k = 0; k < frames; ++k) out[k] = in[k] * g;
    return;
  }
  const double n = static_cast<double>(frames);
  if (std::has_single_bit(frames) && frames <= kLongestExactBlock) {
    // A power-of-two length, as every whole block is: (k + 1) / n is exact,
    // and so is (k + 1) times 1 / n, which gives the same doubles without a
    // division per frame. Counting in int32 lets the loop convert the
    // counts in vectors.
    const double reciprocal = 1.0 / n;
    const auto count = static_cast<std::int32_t>(frames);
    for (std::int32_t k = 0; k < count; ++k) {
      const double t = static_cast<double>(k + 1) * reciprocal;
      out[k] = in[k] * static_cast<float>(g0 + step * t);
    }
    return;
  }
  for (std::uint64_t k = 0; k < frames; ++k) {
    const double t = static_cast<double>(k + 1) / n;
    out[k] = in[k] * static_cast<float>(g0 + step * t);
  }
}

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
