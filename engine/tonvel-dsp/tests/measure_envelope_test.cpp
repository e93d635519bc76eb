#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tonvel_dsp/analysis/measure/envelope_measure.hpp"

namespace {

using tonvel_dsp::analysis::measure::measure_envelope;

// Block 1 at rate 100: each sample is one envelope point of 10 ms.
constexpr float kRate = 100.0f;

TEST(MeasureEnvelope, AbsentForEmptyOrSilentInput) {
  EXPECT_FALSE(measure_envelope({}, 1, kRate, 0.0f));
  EXPECT_FALSE(measure_envelope(std::vector<float>(100, 0.0f), 16, 48000.0f, 0.1f));
}

TEST(MeasureEnvelope, AttackDecaySustainRelease) {
  std::vector<float> x;
  for (int i = 0; i <= 10; ++i) x.push_back(0.1f * static_cast<float>(i));  // attack to 1.0 at index 10
  for (int i = 1; i <= 20; ++i) x.push_back(0.5f + 0.5f * std::pow(0.7f, static_cast<float>(i)));
  for (int i = 0; i < 40; ++i) x.push_back(0.5f);  // sustain, indices 31 .. 70
  for (int i = 1; i <= 100; ++i) x.push_back(0.5f * std::pow(0.9f, static_cast<float>(i)));
  const auto m = measure_envelope(x, 1, kRate, 0.71f);  // released at index 71
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->peak, 1.0f);
  EXPECT_FLOAT_EQ(m->peak_time, 0.1f);
  // 10% reached at index 1, 90% at index 9.
  EXPECT_FLOAT_EQ(m->attack_time, 0.08f);
  EXPECT_EQ(m->sustain_level, 0.5f);
  // 0.5 + 0.5·0.7^l <= 0.55 first at l = 7.
  EXPECT_FLOAT_EQ(m->decay_time, 0.07f);
  ASSERT_TRUE(m->release_t60.has_value());
  // 0.5·0.9^(m+1) <= 0.0005 first at m = 65 (0.9^66 = 0.00096).
  EXPECT_FLOAT_EQ(*m->release_t60, 0.65f);
}

TEST(MeasureEnvelope, ReleaseExtrapolatedFromTwentyDecibels) {
  std::vector<float> x(50, 0.8f);
  for (int i = 1; i <= 30; ++i) x.push_back(0.8f * std::pow(0.9f, static_cast<float>(i)));
  const auto m = measure_envelope(x, 1, kRate, 0.5f);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->sustain_level, 0.8f);
  ASSERT_TRUE(m->release_t60.has_value());
  // Never reaches -60 dB; reaches -20 dB (0.08) at the 22nd release point
  // (0.9^22 = 0.098), m = 21.
  EXPECT_FLOAT_EQ(*m->release_t60, 3.0f * 0.01f * 21.0f);
}

TEST(MeasureEnvelope, NoReleaseWhenReleasedAfterTheEnd) {
  std::vector<float> x;
  for (int i = 0; i < 200; ++i) x.push_back(std::exp(-0.02f * static_cast<float>(i)));
  const auto m = measure_envelope(x, 1, kRate, 5.0f);
  ASSERT_TRUE(m.has_value());
  EXPECT_FALSE(m->release_t60.has_value());
  EXPECT_EQ(m->peak, 1.0f);
  EXPECT_EQ(m->peak_time, 0.0f);
  EXPECT_EQ(m->attack_time, 0.0f);
  // And when the level never falls far enough after the release.
  std::vector<float> held(100, 0.5f);
  const auto h = measure_envelope(held, 1, kRate, 0.5f);
  ASSERT_TRUE(h.has_value());
  EXPECT_FALSE(h->release_t60.has_value());
}

TEST(MeasureEnvelope, ReleaseAtTimeZeroUsesTheFirstPointAsPeak) {
  const std::vector<float> x = {0.2f, 1.0f, 0.5f, 0.1f, 0.0f};
  const auto m = measure_envelope(x, 1, kRate, 0.0f);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->peak, 0.2f);
  EXPECT_EQ(m->peak_time, 0.0f);
  EXPECT_EQ(m->sustain_level, 0.2f);
  ASSERT_TRUE(m->release_t60.has_value());
  EXPECT_FLOAT_EQ(*m->release_t60, 0.04f);  // the zero at index 4
}

}  // namespace
