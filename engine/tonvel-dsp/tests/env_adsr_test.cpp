#include <gtest/gtest.h>

#include <cmath>

#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_dsp/env/adsr.hpp"

namespace {

using tonvel_dsp::env::Adsr;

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

}  // namespace
