// The fader's gain ramp and block levels against the per-frame loop they
// replace: the same floats, bit for bit, for every block length.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "plan/fader_block.hpp"

namespace tonvel_runtime::plan {
namespace {

// The ramp as one expression per frame.
std::vector<float> reference_ramp(const std::vector<float>& in, double g0, double g1) {
  // The output has one float per input frame, and an empty input gives an empty output.
  std::vector<float> out(in.size());
  // The frame count serves as the ramp's denominator, so the ramp always spans the whole block,
  // whatever its length.
  const double n = static_cast<double>(in.size());
  for (std::size_t k = 0; k < in.size(); ++k) {
    // The fraction is (k + 1) / n, so the first frame is already one step past g0 and the last
    // frame reaches g1 exactly. For n = 4 the fractions are 0.25, 0.5, 0.75 and 1.
    const double t = static_cast<double>(k + 1) / n;
    // The gain is computed in double and rounded to float before the multiply. The block version
    // must keep this order to give the same bits.
    out[k] = in[k] * static_cast<float>(g0 + (g1 - g0) * t);
  }
  return out;
}

// A fixed sine that gives every run the same input, scaled to the level each test wants.
std::vector<float> signal(std::size_t frames, float scale) {
  std::vector<float> v(frames);
  for (std::size_t k = 0; k < frames; ++k) v[k] = scale * std::sin(0.37f * static_cast<float>(k) + 0.1f);
  return v;
}

TEST(FaderBlock, GainRampMatchesThePerFrameRampBitForBit) {
  struct Gains {
    double from;
    double to;
  };
  // Flat (including both zeros and a gain that is not a float), rising,
  // falling to silence.
  const Gains cases[] = {{0.70710678118, 0.70710678118}, {0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0},
                         {0.25, 0.9},                    {1.3, 0.0}, {0.5, 0.5000000001}};
  for (const Gains& g : cases) {
    // The lengths include 1, lengths that are and are not multiples of 4, and 63 and 64.
    for (std::size_t frames : {1u, 3u, 4u, 17u, 32u, 63u, 64u}) {
      std::vector<float> in = signal(frames, 0.8f);
      // A negative zero in the first frame makes the sign of a zero product matter: -0.0 times a
      // positive gain is -0.0, and times -0.0 it is +0.0.
      in[0] = -0.0f;
      const std::vector<float> want = reference_ramp(in, g.from, g.to);
      std::vector<float> got(frames);
      apply_gain_ramp(in.data(), got.data(), g.from, g.to, frames);
      for (std::size_t k = 0; k < frames; ++k) {
        // Comparing bits tells +0.0 from -0.0, which == would count as equal.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(want[k]))
            << g.from << " -> " << g.to << ", frame " << k << " of " << frames;
      }
    }
  }
}

TEST(FaderBlock, LevelsMatchTheScalarMeterWithNonFiniteSamples) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (std::size_t frames : {1u, 5u, 8u, 63u, 64u}) {
    std::vector<float> left = signal(frames, 1.2f);
    std::vector<float> right = signal(frames, -0.6f);
    // A NaN never raises the peak; an infinity does and clips.
    left[frames / 2] = nan;
    // The lengths used give an infinity only for 5 frames or more. Its absolute value is +inf,
    // which both raises the right peak and counts as clipped.
    if (frames > 2) right[frames - 1] = -inf;
    float peak_l = 0.0f;
    float peak_r = 0.0f;
    double sum_l = 0.0;
    double sum_r = 0.0;
    std::uint32_t clipped = 0;
    for (std::size_t k = 0; k < frames; ++k) {
      const float al = std::fabs(left[k]);
      const float ar = std::fabs(right[k]);
      // Any comparison with NaN is false, so a NaN leaves the peak as it was. An infinity is
      // larger than any peak and replaces it.
      peak_l = al > peak_l ? al : peak_l;
      peak_r = ar > peak_r ? ar : peak_r;
      // A frame counts once as clipped if either channel reaches 1, and NaN >= 1 is false.
      clipped += (al >= 1.0f || ar >= 1.0f) ? 1 : 0;
      // Each float is widened before squaring and the sum runs frame by frame. A NaN makes the
      // left sum NaN from then on.
      sum_l += static_cast<double>(left[k]) * left[k];
      sum_r += static_cast<double>(right[k]) * right[k];
    }
    const BlockLevels got = block_levels(left.data(), right.data(), frames);
    EXPECT_EQ(got.peak_left, peak_l) << frames;
    EXPECT_EQ(got.peak_right, peak_r) << frames;
    EXPECT_EQ(got.clipped, clipped) << frames;
    // NaN never equals itself, so comparing the bits is the only way to make a NaN sum pass. It
    // also requires the same summation order.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.sum_squares_left), std::bit_cast<std::uint64_t>(sum_l)) << frames;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.sum_squares_right), std::bit_cast<std::uint64_t>(sum_r)) << frames;
  }
}

}  // namespace
}  // namespace tonvel_runtime::plan
