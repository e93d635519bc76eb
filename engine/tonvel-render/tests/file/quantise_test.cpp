// Quantising at every instruction set gives the integers, counts and dither
// state of the sample-by-sample loop.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "file/quantise.hpp"

namespace tonvel_render::file {
namespace {

using tonvel_dsp::core::SimdLevel;

// A run whose length is no multiple of any vector width, holding ties,
// values far beyond full scale, and NaN and infinities alone in a group of
// samples, side by side, and in the tail.
std::vector<float> awkward_samples() {
  std::vector<float> x;
  for (int k = 0; k < 1203; ++k) x.push_back(1.3f * std::sin(0.0191f * static_cast<float>(k * k % 977)));
  for (int k = 0; k < 40; ++k) x[300 + k] = static_cast<float>((k - 20) + 0.5) / 32768.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  x[0] = nan;
  x[13] = inf;
  x[64] = -inf;
  x[65] = nan;
  x[200] = 3e38f;
  x[201] = -3e38f;
  x[202] = 1.0f;
  x[203] = -1.0f;
  x[1201] = nan;
  return x;
}

struct Outcome {
  std::vector<int32_t> integers;
  QuantiseRun run;
};

// The samples quantised in pieces of the given lengths, the last taking
// what is left.
Outcome quantise_in_pieces(const std::vector<float>& x, QuantiseRun run, SimdLevel level,
                           const std::vector<size_t>& pieces) {
  Outcome out{std::vector<int32_t>(x.size()), run};
  size_t at = 0;
  for (size_t n : pieces) {
    quantise_run({x.data() + at, n}, out.integers.data() + at, out.run, level);
    at += n;
  }
  quantise_run({x.data() + at, x.size() - at}, out.integers.data() + at, out.run, level);
  return out;
}

TEST(Quantise, EveryLevelAndEverySplitGivesTheScalarResult) {
  const std::vector<float> x = awkward_samples();
  for (uint32_t bits : {16u, 24u, 32u}) {
    for (bool dither : {false, true}) {
      QuantiseRun start;
      start.scale = std::ldexp(1.0, static_cast<int>(bits) - 1);
      start.dither = dither;
      start.state = 0x5EEDull ^ 0x9E3779B97F4A7C15ull;
      const Outcome reference = quantise_in_pieces(x, start, SimdLevel::Baseline, {});
      // Sanity of the fixture: clipping and every non-finite sample counted.
      EXPECT_EQ(reference.run.nonfinite, 5u);
      EXPECT_GE(reference.run.clipped, 4u);
      EXPECT_EQ(reference.run.state != start.state, dither);
      for (SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (!tonvel_dsp::core::simd_level_supported(level)) continue;
        for (const std::vector<size_t>& pieces :
             {std::vector<size_t>{}, {1, 7, 9, 300}, {64, 64, 3}}) {
          SCOPED_TRACE(::testing::Message() << bits << " bits, dither " << dither << ", level "
                                          << static_cast<int>(level) << ", " << pieces.size()
                                          << " pieces");
          const Outcome got = quantise_in_pieces(x, start, level, pieces);
          EXPECT_EQ(got.integers, reference.integers);
          EXPECT_EQ(got.run.clipped, reference.run.clipped);
          EXPECT_EQ(got.run.nonfinite, reference.run.nonfinite);
          EXPECT_EQ(got.run.state, reference.run.state);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tonvel_render::file
