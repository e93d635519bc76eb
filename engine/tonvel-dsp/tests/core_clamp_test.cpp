// The audio-thread clamp: std::clamp's result for ordered bounds, NaN passed
// through, and no exception whatever the bounds.

#include "tonvel_dsp/core/clamp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tonvel_dsp::core {
namespace {

// Constant bounds are checked, and the clamp evaluated, at compile time
// (bounds(1.0f, 0.0f) does not compile).
static_assert(clamp(2.0f, bounds(0.0f, 1.0f)) == 1.0f);
static_assert(clamp(-3.0f, bounds(-1.0f, 1.0f)) == -1.0f);
static_assert(noexcept(clamp(0.0f, 1.0f, 0.0f)));

TEST(CoreClamp, MatchesStdClampForOrderedBounds) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float v : {-inf, -2.0f, -1.0f, -0.0f, 0.0f, 0.25f, 1.0f, 1.5f, inf}) {
    EXPECT_EQ(std::bit_cast<uint32_t>(clamp(v, -1.0f, 1.0f)),
              std::bit_cast<uint32_t>(std::clamp(v, -1.0f, 1.0f)))
        << v;
    EXPECT_EQ(std::bit_cast<uint32_t>(clamp(v, bounds(-1.0f, 1.0f))),
              std::bit_cast<uint32_t>(std::clamp(v, -1.0f, 1.0f)))
        << v;
  }
}

TEST(CoreClamp, NanPassesThrough) {
  EXPECT_TRUE(std::isnan(clamp(std::nanf(""), 0.0f, 1.0f)));
  EXPECT_TRUE(std::isnan(clamp(std::nanf(""), bounds(0.0f, 1.0f))));
}

// Bounds in the wrong order are a caller's bug, but on the audio thread the
// answer is still a defined value and nothing is thrown.
TEST(CoreClamp, BoundsInTheWrongOrderGiveABoundAndNeverThrow) {
  EXPECT_EQ(clamp(-5.0f, 5.0f, 3.92f), 5.0f);
  EXPECT_EQ(clamp(100.0f, 5.0f, 3.92f), 3.92f);
}

// The call-free forms of std::fmax and std::fmin against a bound give the
// library's bits, signed zeros and NaN included.
TEST(CoreClamp, AtLeastAndAtMostGiveTheLibrarysBits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Asked through pointers the optimiser cannot see through: folded at
  // compile time, fmax and fmin may choose the other zero of ±0.
  float (*volatile library_max)(float, float) = std::fmax;
  float (*volatile library_min)(float, float) = std::fmin;
  const float values[] = {0.0f, -0.0f, 1e-45f, -1e-45f, 0.02f, 0.49f, 0.5f, 1.0f, -1.0f, 5.0f,
                          123.0f, -inf, inf, nan};
  for (float bound : {0.0f, -0.0f, 0.02f, 0.49f, 1.0f, 2.0f, 5.0f, -3.0f}) {
    for (float v : values) {
      EXPECT_EQ(std::bit_cast<uint32_t>(at_least(v, bound)), std::bit_cast<uint32_t>(library_max(v, bound)))
          << v << " " << bound;
      EXPECT_EQ(std::bit_cast<uint32_t>(at_most(v, bound)), std::bit_cast<uint32_t>(library_min(v, bound)))
          << v << " " << bound;
    }
  }
}

}  // namespace
}  // namespace tonvel_dsp::core
