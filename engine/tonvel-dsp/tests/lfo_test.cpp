// The shared Lfo and the flush rule.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/core/lfo.hpp"

namespace tonvel_dsp::core {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(FlushRule, ReplacesNonFiniteAndTinyValues) {
  struct Case {
    float in;
    float out;
  };
  const Case cases[] = {
      {kNaN, 0.0f},         {kInf, 0.0f},          {-kInf, 0.0f},
      {1e-20f, 0.0f},       {-1e-20f, 0.0f},       {1e-30f, 0.0f},
      {1e-40f, 0.0f},  // denormal
      {1e-19f, 1e-19f},     {-1e-19f, -1e-19f},    {0.5f, 0.5f},
      {-3.0e38f, -3.0e38f}, {0.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(flush(c.in), c.out) << c.in;
}

// Value at a phase for every shape, read with a zero increment.
TEST(Lfo, ShapeValuesOverOneCycle) {
  struct Case {
    LfoShape shape;
    float phase;
    float value;
  };
  const Case cases[] = {
      {LfoShape::Sine, 0.0f, 0.0f},         {LfoShape::Sine, 0.25f, 1.0f},
      {LfoShape::Sine, 0.75f, -1.0f},       {LfoShape::Triangle, 0.0f, 0.0f},
      {LfoShape::Triangle, 0.125f, 0.5f},   {LfoShape::Triangle, 0.25f, 1.0f},
      {LfoShape::Triangle, 0.5f, 0.0f},     {LfoShape::Triangle, 0.75f, -1.0f},
      {LfoShape::Triangle, 0.875f, -0.5f},  {LfoShape::RisingSaw, 0.0f, -1.0f},
      {LfoShape::RisingSaw, 0.75f, 0.5f},   {LfoShape::FallingSaw, 0.0f, 1.0f},
      {LfoShape::FallingSaw, 0.75f, -0.5f}, {LfoShape::Square, 0.0f, 1.0f},
      {LfoShape::Square, 0.4999f, 1.0f},    {LfoShape::Square, 0.5f, -1.0f},
  };
  for (const Case& c : cases) {
    Lfo lfo;
    lfo.set_shape(c.shape);
    lfo.set_phase(c.phase);
    EXPECT_NEAR(lfo.next(), c.value, 1e-6f)
        << "shape " << static_cast<int>(c.shape) << " phase " << c.phase;
  }
}

// A block of values is the sequence next() gives, for every shape (the
// sine has its own loop), with the phase, wraps and held values left where
// next() leaves them.
TEST(Lfo, NextBlockGivesTheValuesOfNext) {
  for (LfoShape shape : {LfoShape::Sine, LfoShape::Triangle, LfoShape::RisingSaw,
                         LfoShape::FallingSaw, LfoShape::Square, LfoShape::SampleHold}) {
    Lfo one, block;
    for (Lfo* lfo : {&one, &block}) {
      lfo->set_shape(shape);
      lfo->set_increment(0.0137f);
      lfo->set_phase(0.9f);
    }
    std::vector<float> expected(3 * 200, -7.0f), got(3 * 200, -7.0f);
    for (size_t i = 0; i < 200; ++i) expected[3 * i + 1] = one.next();
    block.next_block(got.data() + 1, 200, 3);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(expected[i]))
          << static_cast<int>(shape) << " at " << i;
    }
    EXPECT_EQ(block.phase(), one.phase());
    EXPECT_EQ(block.state(), one.state());
    EXPECT_EQ(block.held(), one.held());
  }
  // A held value an owner set stays through a block without a wrap and is
  // replaced by the generator's on the first wrap, as with next().
  for (size_t count : {5u, 9u}) {
    Lfo one, block;
    for (Lfo* lfo : {&one, &block}) {
      lfo->set_increment(0.1f);
      lfo->set_phase(0.25f);
      lfo->set_held(0.5f);
    }
    std::vector<float> got(count);
    for (size_t i = 0; i < count; ++i) one.next();
    block.next_block(got.data(), count, 1);
    EXPECT_EQ(block.held(), one.held()) << count;
    EXPECT_EQ(block.held() == 0.5f, count == 5u) << count;
  }
}

// Several Lfos' blocks side by side give what each one's block gives, for
// four sines (one lane each, wrapping at different frames, one at rest) and
// for counts or shapes that go one Lfo at a time.
TEST(Lfo, NextBlocksGiveEachLfosBlock) {
  struct Case {
    std::vector<LfoShape> shapes;
    size_t count;
  };
  const Case cases[] = {
      {{LfoShape::Sine, LfoShape::Sine, LfoShape::Sine, LfoShape::Sine}, 300},
      {{LfoShape::Sine, LfoShape::Sine, LfoShape::Sine, LfoShape::Sine}, 1},
      {{LfoShape::Sine, LfoShape::SampleHold, LfoShape::Sine, LfoShape::Triangle}, 150},
      {{LfoShape::Sine, LfoShape::Sine}, 150},
  };
  const float increments[] = {0.0137f, 0.31f, 0.0f, 0.0501f};
  const float phases[] = {0.9f, 0.2f, 0.5f, 0.999f};
  for (const Case& c : cases) {
    const size_t n = c.shapes.size();
    std::vector<Lfo> each(n), together(n);
    for (size_t k = 0; k < n; ++k) {
      for (Lfo* lfo : {&each[k], &together[k]}) {
        lfo->seed(Lfo::kSeeds[k]);
        lfo->set_shape(c.shapes[k]);
        lfo->set_increment(increments[k]);
        lfo->set_phase(phases[k]);
        lfo->set_held(0.5f);
      }
    }
    std::vector<float> expected(n * c.count), got(n * c.count);
    for (size_t k = 0; k < n; ++k) each[k].next_block(expected.data() + k, c.count, n);
    Lfo::next_blocks(together, got.data(), c.count);
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(expected[i]))
          << n << " Lfos, " << c.count << " frames, at " << i;
    }
    for (size_t k = 0; k < n; ++k) {
      EXPECT_EQ(together[k].phase(), each[k].phase()) << k;
      EXPECT_EQ(together[k].state(), each[k].state()) << k;
      EXPECT_EQ(together[k].held(), each[k].held()) << k;
    }
  }
}

TEST(Lfo, SeedsGiveTheirHeldValues) {
  // held = (s >> 8) / 2^24 · 2 − 1 for the four owner seeds.
  const float expected[] = {0.13945532f, -0.50331688f, 0.41769505f, 0.98617315f};
  for (size_t k = 0; k < 4; ++k) {
    Lfo lfo;
    lfo.seed(Lfo::kSeeds[k]);
    EXPECT_FLOAT_EQ(lfo.held(), expected[k]) << k;
  }
  // A fresh Lfo is seeded with the first state.
  Lfo fresh;
  EXPECT_EQ(fresh.state(), 0x91D9AC0Cu);
  EXPECT_FLOAT_EQ(fresh.held(), expected[0]);
  EXPECT_EQ(fresh.phase(), 0.0f);
  EXPECT_EQ(fresh.increment(), 0.0f);
}

TEST(Lfo, ReadsThenAdvancesAndStepsTheGeneratorOnEachWrap) {
  Lfo lfo;
  lfo.set_sample_rate(48000.0f);
  lfo.set_rate(12000.0f);  // a quarter cycle per sample
  EXPECT_FLOAT_EQ(lfo.increment(), 0.25f);
  lfo.set_shape(LfoShape::SampleHold);
  const float first = lfo.held();
  // The value of a read is the one before the advance: four reads stay in
  // the first cycle, the fourth advance wraps.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lfo.next(), first) << i;
  EXPECT_EQ(lfo.phase(), 0.0f);
  EXPECT_EQ(lfo.state(), 0x2F57BA20u);  // one xorshift32 step of the seed
  EXPECT_FLOAT_EQ(lfo.held(), -0.6301353f);
  EXPECT_EQ(lfo.next(), lfo.held());
}

TEST(Lfo, SineSequenceAtAQuarterCyclePerSample) {
  Lfo lfo;
  lfo.set_increment(0.25f);
  const float expected[] = {0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 1.0f};
  for (float e : expected) EXPECT_NEAR(lfo.next(), e, 1e-6f);
}

TEST(Lfo, AdvanceKeepsTheFractionOfALargeStep) {
  Lfo lfo;
  lfo.set_phase(0.5f);
  lfo.advance(2.25f);
  EXPECT_FLOAT_EQ(lfo.phase(), 0.75f);
  EXPECT_NE(lfo.state(), Lfo::kSeeds[0]);  // the generator stepped once
  EXPECT_EQ(lfo.state(), Lfo::xorshift32(Lfo::kSeeds[0]));
}

TEST(Lfo, SetPhaseKeepsTheFractionWithinOneCycle) {
  struct Case {
    float in;
    float phase;
  };
  const Case cases[] = {
      {0.25f, 0.25f}, {1.25f, 0.25f}, {-0.25f, 0.75f}, {-1.75f, 0.25f}, {3.0f, 0.0f},
      {180.0f / 360.0f, 0.5f},
      // −1e-9 + 1 rounds to exactly 1, which is the start of the next cycle.
      {-1e-9f, 0.0f}, {kNaN, 0.0f}, {kInf, 0.0f},
  };
  for (const Case& c : cases) {
    Lfo lfo;
    lfo.set_phase(c.in);
    EXPECT_EQ(lfo.phase(), c.phase) << c.in;
  }
}

TEST(Lfo, RateIsClampedAtZeroAndUsesTheStoredSampleRate) {
  struct Case {
    float rate;
    float sample_rate;
    float increment;
  };
  const Case cases[] = {
      {480.0f, 48000.0f, 0.01f}, {441.0f, 44100.0f, 0.01f}, {-5.0f, 48000.0f, 0.0f},
      {kNaN, 48000.0f, 0.0f},    {kInf, 48000.0f, 0.0f},    {1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Lfo lfo;
    lfo.set_sample_rate(c.sample_rate);
    lfo.set_rate(c.rate);
    EXPECT_FLOAT_EQ(lfo.increment(), c.increment) << c.rate << " at " << c.sample_rate;
  }
  // Changing the sample rate alone leaves the increment as it is.
  Lfo lfo;
  lfo.set_rate(480.0f);
  lfo.set_sample_rate(96000.0f);
  EXPECT_FLOAT_EQ(lfo.increment(), 0.01f);
  lfo.set_rate(480.0f);
  EXPECT_FLOAT_EQ(lfo.increment(), 0.005f);
}

TEST(Lfo, TriangleStaysInPhaseWithTheSine) {
  Lfo sine;
  Lfo triangle;
  triangle.set_shape(LfoShape::Triangle);
  sine.set_increment(1.0f / 64.0f);
  triangle.set_increment(1.0f / 64.0f);
  for (int i = 0; i < 256; ++i) {
    const float s = sine.next();
    const float t = triangle.next();
    // Both cross zero and peak at the same phases, so they share the sign.
    if (std::fabs(s) > 1e-5f) {
      EXPECT_EQ(std::signbit(s), std::signbit(t)) << i;
    }
    EXPECT_LE(std::fabs(t), 1.0f);
  }
}

}  // namespace
}  // namespace tonvel_dsp::core
