/*
 * Tests Wavetable, which build() makes from one (sine, cosine) amplitude pair per harmonic. It
 * holds several levels whose harmonic counts start at min(pairs, 1023) and halve down to 1. Each
 * level has 2049 samples, the last a guard copy of the first. read(phase, increment) picks a level
 * from the increment and interpolates linearly between neighbouring samples. from_harmonics, empty
 * input, default-built tables and reading without allocation are covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_dsp/osc/oscillator.hpp"
#include "tonvel_dsp/osc/wavetable.hpp"

namespace {

using tonvel_dsp::osc::Wavetable;

TEST(OscWavetable, LevelCountsHalveDownToOne) {
  struct Case {
    size_t pairs;
    std::vector<size_t> counts;
  };
  // Halving is integer division, e.g. 1023 → 511 → 255. 2000 pairs are capped at 1023, and zero
  // pairs still give one level.
  const Case cases[] = {
      {0, {1}},
      {1, {1}},
      {8, {8, 4, 2, 1}},
      {1023, {1023, 511, 255, 127, 63, 31, 15, 7, 3, 1}},
      {2000, {1023, 511, 255, 127, 63, 31, 15, 7, 3, 1}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<float, float>> pairs(c.pairs, {0.0f, 0.0f});
    if (!pairs.empty()) pairs[0].first = 1.0f;
    const Wavetable wt = Wavetable::build(pairs);
    EXPECT_EQ(wt.harmonic_counts, c.counts) << c.pairs;
    ASSERT_EQ(wt.levels.size(), c.counts.size());
    for (const auto& level : wt.levels) EXPECT_EQ(level.size(), 2049u);
  }
}

TEST(OscWavetable, NoPairsGiveOneSilentLevel) {
  const Wavetable wt = Wavetable::build({});
  ASSERT_EQ(wt.levels.size(), 1u);
  for (float v : wt.levels[0]) EXPECT_EQ(v, 0.0f);
}

TEST(OscWavetable, TablesSumEachHarmonicRoundedToFloat) {
  const std::vector<std::pair<float, float>> pairs = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.5f}};
  const Wavetable wt = Wavetable::build(pairs);
  // Three pairs give a level with harmonics 1 to 3 and then 3/2 = 1, the fundamental alone.
  ASSERT_EQ(wt.harmonic_counts, (std::vector<size_t>{3, 1}));
  for (size_t j = 0; j < 2048; j += 97) {
    const double p1 = (1 * 6.283185307179586) * j / 2048;
    const double p3 = (3 * 6.283185307179586) * j / 2048;
    float expected = 0.0f;
    // Each harmonic's term is rounded to float before it is added, so exact equality is expected.
    expected += static_cast<float>(std::sin(p1) * 1.0f + std::cos(p1) * 0.0f);
    expected += static_cast<float>(std::sin(p3) * 0.25f + std::cos(p3) * 0.5f);
    EXPECT_EQ(wt.levels[0][j], expected) << j;
    EXPECT_EQ(wt.levels[1][j], static_cast<float>(std::sin(p1))) << j;
  }
  // Guard sample 2048 repeats sample 0, so reads near the end of the cycle need no index wrap.
  EXPECT_EQ(wt.levels[0][2048], wt.levels[0][0]);
  EXPECT_EQ(wt.levels[1][2048], wt.levels[1][0]);
}

// from_harmonics treats each amplitude as a sine term with zero cosine.
TEST(OscWavetable, FromHarmonicsUsesSineAmplitudes) {
  const std::vector<float> amps = {1.0f, 0.5f};
  const std::vector<std::pair<float, float>> pairs = {{1.0f, 0.0f}, {0.5f, 0.0f}};
  const Wavetable a = Wavetable::from_harmonics(amps);
  const Wavetable b = Wavetable::build(pairs);
  EXPECT_EQ(a.levels, b.levels);
  EXPECT_EQ(a.harmonic_counts, b.harmonic_counts);
}

TEST(OscWavetable, ReadChoosesLevelByIncrementAndInterpolates) {
  // Level k holds a distinct constant-free shape: use cosine of harmonic 1 only
  // on the last level to tell them apart through the value at phase 0.
  std::vector<std::pair<float, float>> pairs(8, {0.0f, 0.0f});
  pairs[0] = {0.0f, 1.0f};  // cos: 1 at phase 0 in every level
  pairs[2] = {0.0f, 1.0f};  // in levels with >= 3 harmonics
  pairs[4] = {0.0f, 1.0f};  // in the level with 8 harmonics
  const Wavetable wt = Wavetable::build(pairs);  // levels 8, 4, 2, 1
  struct Case {
    float increment;
    float expected;  // value at phase 0
  };
  // At phase 0 a level reads the count of cosine harmonics it holds: 3 with eight harmonics (1, 3,
  // 5), 2 with four, 1 below that. The limits in the comments are 0.5/increment rounded down, e.g.
  // 0.5/(1/12) = 6. The richest level with at most that many harmonics is read, and limit 0 falls
  // back to the last level.
  const Case cases[] = {
      {0.0f, 3.0f},          // richest
      {1.0f / 16.0f, 3.0f},  // limit 8
      {1.0f / 12.0f, 2.0f},  // limit 6: the 4-harmonic level
      {0.2f, 1.0f},          // limit 2
      {0.4f, 1.0f},          // limit 1
      {0.6f, 1.0f},          // limit 0: last level
  };
  for (const Case& c : cases) EXPECT_EQ(wt.read(0.0f, c.increment), c.expected) << c.increment;

  const auto& t = wt.levels[0];
  const float phase = 100.25f / 2048.0f;
  const float x = phase * 2048.0f;
  // x = 100.25, so the reading is t[100] + 0.25·(t[101] − t[100]).
  EXPECT_EQ(wt.read(phase, 0.0f), t[100] + (x - 100.0f) * (t[101] - t[100]));
  // The last point interpolates towards the guard sample.
  const float end = 0.99999f;
  const float xe = end * 2048.0f;
  // xe ≈ 2047.98 lies between sample 2047 and the guard sample.
  EXPECT_EQ(wt.read(end, 0.0f), t[2047] + (xe - 2047.0f) * (t[2048] - t[2047]));
}

TEST(OscWavetable, ReadAndOscillatorTicksDoNotAllocate) {
  const std::vector<float> amps(64, 0.5f);
  const Wavetable wt = Wavetable::from_harmonics(amps);
  tonvel_dsp::osc::Oscillator osc;
  osc.shape = tonvel_dsp::osc::Oscillator::kTriangle;
  osc.set_freq(440.0f);
  // Only the reads and ticks below are counted; building the table and the oscillator may
  // allocate.
  tonvel_testing::AllocationScope counter;
  float acc = 0.0f;
  for (int i = 0; i < 1000; ++i) acc += wt.read(osc.phase, osc.increment) + osc.tick_pm();
  EXPECT_EQ(counter.allocations(), 0u);
  // A finite sum also shows that neither path produced NaN or infinity.
  EXPECT_TRUE(std::isfinite(acc));
}

TEST(OscWavetable, EmptyTableReadsZero) {
  // A table with no levels reads 0.
  EXPECT_EQ(Wavetable{}.read(0.5f, 0.01f), 0.0f);
}

}  // namespace
