#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engines/common/noise.hpp"
#include "engines/common/sin_turns.hpp"
#include "engines/common/vibrato.hpp"

namespace tonvel_instruments::engines::common {
namespace {

TEST(SinTurns, QuarterPointsAndPeriodicity) {
  EXPECT_EQ(sin_turns(0.0f), 0.0f);
  EXPECT_NEAR(sin_turns(0.25f), 1.0f, 5e-6f);
  EXPECT_NEAR(sin_turns(0.5f), 0.0f, 1e-6f);
  EXPECT_NEAR(sin_turns(0.75f), -1.0f, 5e-6f);
  for (float p : {0.0f, 0.125f, 0.375f, 0.625f, 0.875f, -0.25f}) {
    EXPECT_EQ(sin_turns(p + 1.0f), sin_turns(p)) << p;
    EXPECT_NEAR(sin_turns(p), std::sin(6.283185307f * p), 5e-6f) << p;
  }
}

// The lane form drives the bowed strings: every phase a vibrato walks
// through, the fold points and negative and large phases must give the
// scalar's bits.
TEST(SinTurns, LanesGiveTheScalarBits) {
  for (int step = -40000; step <= 40000; step += 4) {
    alignas(16) float p[4], out[4];
    for (int j = 0; j < 4; ++j) p[j] = static_cast<float>(step + j) * 0.0000625f;
    p[3] = step == 0 ? 0.25f : p[3] * 1000.0f;
    tonvel_dsp::core::store_lanes(out, sin_turns_lanes(tonvel_dsp::core::load_lanes(p)));
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(std::bit_cast<uint32_t>(out[j]), std::bit_cast<uint32_t>(sin_turns(p[j]))) << p[j];
    }
  }
}

TEST(TanhPade, ZeroSaturationAndOddness) {
  EXPECT_EQ(tanh_pade(0.0f), 0.0f);
  // The approximant peaks just below 1 at the input clamp (0.9999994), so
  // everything from 4.97 up gives that same value.
  EXPECT_EQ(tanh_pade(10.0f), tanh_pade(4.97f));
  EXPECT_NEAR(tanh_pade(4.97f), 1.0f, 1e-6f);
  EXPECT_LE(tanh_pade(1e30f), 1.0f);
  for (float x : {0.1f, 0.5f, 1.0f, 2.5f, 4.0f, 7.0f}) {
    EXPECT_EQ(tanh_pade(-x), -tanh_pade(x)) << x;
    EXPECT_NEAR(tanh_pade(x), std::tanh(x), 2e-4f) << x;
  }
}

TEST(Noise, SeedingAndDraws) {
  // The first SplitMix64 output of seed 0 is 0xe220a8397b1dcdaf.
  EXPECT_EQ(noise_state(0), 0x7b1dcdafu);
  EXPECT_EQ(xorshift32(1), 270369u);
  for (uint64_t s = 0; s < 20000; ++s) ASSERT_NE(noise_state(s), 0u);
  Noise n;
  n.seed(42);
  Noise m;
  m.seed(42);
  for (int i = 0; i < 100; ++i) {
    const float u = n.unit();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    ASSERT_EQ(2.0f * u - 1.0f, m.bipolar());
  }
}

TEST(Vibrato, RampReachesFullDepthAndZeroDepthIsExact) {
  Vibrato v;
  v.start(5.0f, 0.5f, 1000.0f);
  float factor = 1.0f;
  for (int i = 0; i < 499; ++i) factor = v.step(0.0f);
  EXPECT_EQ(factor, 1.0f);
  EXPECT_LT(v.ramp, 1.0f);
  v.step(0.0f);
  v.step(0.0f);  // 32-bit sums of 0.002 land just short of 1 after 500 steps
  EXPECT_EQ(v.ramp, 1.0f);

  // At a quarter-turn with the ramp half way the deviation is a quarter.
  Vibrato w;
  w.start(250.0f, 0.004f, 1000.0f);  // phase step 0.25, ramp step 0.25
  w.step(1.0f);
  const float half = w.step(1.0f);  // phase 0.5, ramp 0.5 → sine 0
  EXPECT_NEAR(half, 1.0f, 1e-6f);
  Vibrato x;
  x.start(250.0f, 0.002f, 1000.0f);  // ramp step 0.5: ramp 0.5 at the first step
  const float e = std::log(x.step(1.0f));
  EXPECT_NEAR(e, 0.25f * 0.057762265f, 1e-5f);
}

}  // namespace
}  // namespace tonvel_instruments::engines::common
