#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <vector>

#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/core/noise.hpp"
#include "tonvel_dsp/env/adsr.hpp"

namespace {

using tonvel_dsp::env::Adsr;
using tonvel_dsp::env::AdsrLanesOf;

TEST(EnvAdsr, NewHasDefaultTimesAtTheRate) {
  const Adsr e(48000.0f);
  EXPECT_EQ(e.attack_step, 1.0f / (0.005f * 48000.0f));
  EXPECT_EQ(e.decay_multiplier, std::exp(-6.907755f / (0.1f * 48000.0f)));
  EXPECT_EQ(e.release_multiplier, std::exp(-6.907755f / (0.2f * 48000.0f)));
  EXPECT_EQ(e.sustain, 0.7f);
  EXPECT_EQ(e.level, 0.0f);
  EXPECT_EQ(e.offset, 0.0f);
  EXPECT_EQ(e.stage, Adsr::kIdle);
}

TEST(EnvAdsr, SetClampsSustainAndTimes) {
  Adsr e(1000.0f);
  e.level = 0.3f;
  e.stage = Adsr::kDecay;
  e.set(-1.0f, 0.0f, 2.0f, NAN);
  EXPECT_EQ(e.attack_step, 1.0f);  // at least one sample
  EXPECT_EQ(e.decay_multiplier, std::exp(-6.907755f));
  EXPECT_EQ(e.release_multiplier, std::exp(-6.907755f));
  EXPECT_EQ(e.sustain, 1.0f);
  EXPECT_EQ(e.level, 0.3f);  // stage and level untouched
  EXPECT_EQ(e.stage, Adsr::kDecay);
  e.set(0.1f, 0.1f, -0.5f, 0.1f);
  EXPECT_EQ(e.sustain, 0.0f);
}

TEST(EnvAdsr, ZeroTimesReachOneAtOnceThenDecayAndRelease) {
  Adsr e(48000.0f);
  e.set(0.0f, 0.0f, 0.5f, 0.0f);
  e.trigger();
  EXPECT_EQ(e.next(), 1.0f);
  EXPECT_EQ(e.stage, Adsr::kDecay);
  const float second = e.next();
  EXPECT_LT(second, 1.0f);
  EXPECT_GT(second, 0.5f);
}

TEST(EnvAdsr, FullCycleTimings) {
  const float rate = 1000.0f;
  Adsr e(rate);
  e.set(0.01f, 0.1f, 0.5f, 0.2f);
  e.trigger();
  int n = 0;
  while (e.stage == Adsr::kAttack) {
    e.next();
    ++n;
  }
  EXPECT_EQ(n, 10);  // 1 / attack step samples from silence
  EXPECT_EQ(e.level, 1.0f);
  n = 0;
  while (e.stage == Adsr::kDecay) {
    e.next();
    ++n;
  }
  // The offset 0.5 falls below 1e-5: log(0.5 / 1e-5) / 6.907755 of the decay time.
  EXPECT_NEAR(n, std::log(0.5 / 1e-5) / 6.907755 * 100.0, 1.0);
  EXPECT_EQ(e.level, 0.5f);
  EXPECT_EQ(e.next(), 0.5f);
  e.set(0.01f, 0.1f, 0.6f, 0.2f);  // sustain changes take effect at once
  EXPECT_EQ(e.next(), 0.6f);
  e.set(0.01f, 0.1f, 0.5f, 0.2f);
  e.next();
  e.release();
  n = 0;
  while (e.stage != Adsr::kIdle) {
    e.next();
    ++n;
  }
  EXPECT_NEAR(n, std::log(0.5 / 0.0001) / 6.907755 * 200.0, 1.0);
  EXPECT_EQ(e.level, 0.0f);
}

TEST(EnvAdsr, TriggerContinuesFromCurrentLevel) {
  Adsr e(1000.0f);
  e.set(0.01f, 0.1f, 0.5f, 0.2f);
  e.level = 0.5f;
  e.trigger();
  EXPECT_EQ(e.next(), 0.6f);
}

TEST(EnvAdsr, ReleaseOnIdleStaysIdleAndHighStagesRelease) {
  Adsr e(1000.0f);
  e.release();
  EXPECT_EQ(e.stage, Adsr::kIdle);
  EXPECT_EQ(e.next(), 0.0f);
  e.level = 0.8f;
  e.stage = 9;
  EXPECT_EQ(e.next(), 0.8f * e.release_multiplier);
  e.reset();
  EXPECT_EQ(e.level, 0.0f);
  EXPECT_EQ(e.stage, Adsr::kIdle);
}

TEST(EnvAdsr, NextDoesNotAllocate) {
  Adsr e(48000.0f);
  tonvel_testing::AllocationScope counter;
  e.trigger();
  for (int i = 0; i < 48000; ++i) e.next();
  e.release();
  for (int i = 0; i < 48000; ++i) e.next();
  EXPECT_EQ(counter.allocations(), 0u);
}

// Envelopes in every stage and at each stage's end: an attack that ends at
// once and one that starts above 1, a decay reaching its floor within the
// run, a sustain, releases that end (one from a NaN level stays NaN), an idle
// envelope holding a level, and a stage number past release.
std::vector<Adsr> envelopes_in_every_stage() {
  struct Case {
    float attack, decay, sustain, release, level, offset;
    uint8_t stage;
  };
  const Case cases[] = {
      {0.0f, 0.01f, 0.5f, 0.01f, 0.0f, 0.0f, Adsr::kAttack},
      {0.001f, 0.002f, 0.3f, 0.01f, 0.2f, 0.0f, Adsr::kAttack},
      {0.001f, 0.002f, 0.3f, 0.01f, 1.5f, 0.0f, Adsr::kAttack},
      {0.01f, 0.0005f, 0.6f, 0.01f, 0.9f, 0.3f, Adsr::kDecay},
      {0.01f, 0.0f, 0.0f, 0.01f, 1.0f, 1.0f, Adsr::kDecay},
      {0.01f, 0.01f, 0.7f, 0.01f, 0.7f, 0.0f, Adsr::kSustain},
      {0.01f, 0.01f, 0.7f, 0.0005f, 0.01f, 0.0f, Adsr::kRelease},
      {0.01f, 0.01f, 0.7f, 0.05f, 0.8f, 0.0f, Adsr::kRelease},
      {0.01f, 0.01f, 0.7f, 0.05f, NAN, 0.0f, Adsr::kRelease},
      {0.01f, 0.01f, 0.7f, 0.05f, 0.25f, 0.0f, Adsr::kIdle},
      {0.01f, 0.01f, 0.7f, 0.0f, 0.5f, 0.0f, 7},
  };
  std::vector<Adsr> out;
  for (const Case& c : cases) {
    Adsr e(8000.0f);
    e.set(c.attack, c.decay, c.sustain, c.release);
    e.level = c.level;
    e.offset = c.offset;
    e.stage = c.stage;
    out.push_back(e);
  }
  return out;
}

// Envelopes side by side, in lanes of any width, step exactly as each alone,
// across every stage change and across a store, a release and a new load
// between runs; lanes holding nothing stay at 0.
template <class V>
void expect_lanes_match_alone() {
  constexpr size_t kWidth = tonvel_dsp::core::kLanesOf<V>;
  std::vector<Adsr> alone = envelopes_in_every_stage();
  for (size_t first = 0; first < alone.size(); first += kWidth) {
    const size_t count = std::min(kWidth, alone.size() - first);
    AdsrLanesOf<V> lanes;
    std::vector<Adsr> stored(alone.begin() + first, alone.begin() + first + count);
    for (size_t j = 0; j < count; ++j) lanes.load(stored[j], j);
    for (int run = 0; run < 2; ++run) {
      for (int i = 0; i < 40; ++i) {
        V out;
        lanes.next(out);
        for (size_t j = 0; j < kWidth; ++j) {
          const float want = j < count ? alone[first + j].next() : 0.0f;
          ASSERT_EQ(std::bit_cast<uint32_t>(out[j]), std::bit_cast<uint32_t>(want))
              << "envelope " << first + j << ", sample " << i << ", run " << run;
        }
      }
      for (size_t j = 0; j < count; ++j) {
        lanes.store(stored[j], j);
        const Adsr& a = alone[first + j];
        EXPECT_EQ(std::bit_cast<uint32_t>(stored[j].level), std::bit_cast<uint32_t>(a.level));
        EXPECT_EQ(stored[j].offset, a.offset);
        EXPECT_EQ(stored[j].stage, a.stage) << "envelope " << first + j;
        stored[j].release();
        alone[first + j].release();
        lanes.load(stored[j], j);
      }
    }
  }
}

TEST(EnvAdsr, LanesStepAsEachEnvelopeAlone) {
  expect_lanes_match_alone<tonvel_dsp::core::Lanes>();
  expect_lanes_match_alone<tonvel_dsp::core::Lanes16>();
}

// Generators side by side draw each one's stream; a lane loaded with
// nothing draws -1 from state 0 for ever.
TEST(CoreNoise, LanesDrawAsEachGeneratorAlone) {
  using tonvel_dsp::core::Noise;
  using V = tonvel_dsp::core::Lanes8;
  Noise alone[7];
  tonvel_dsp::core::NoiseLanesOf<V> lanes;
  for (size_t j = 0; j < 7; ++j) {
    alone[j].seed(j * 977);
    lanes.load(alone[j], j);
  }
  for (int i = 0; i < 200; ++i) {
    V out;
    lanes.bipolar(out);
    for (size_t j = 0; j < 7; ++j) ASSERT_EQ(out[j], alone[j].bipolar()) << j << ", " << i;
    ASSERT_EQ(out[7], -1.0f);
  }
  Noise back;
  lanes.store(back, 3);
  EXPECT_EQ(back.state, alone[3].state);
}

}  // namespace
