// The engine's output stage: the master meter and its clip count, the
// optional clamp of the final output, non-finite samples replaced by
// silence, and the histogram of callback durations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "support/engine_rig.hpp"
#include "tonvel_runtime/engine/engine.hpp"

namespace tonvel_runtime::testing {
namespace {

// The master meter's retention over one chunk of 64 frames (300 ms).
const double kMeterKeep = std::exp(-64.0 / (0.3 * kRate));

TEST(EngineOutput, MasterMeterMeasuresWhatLeavesAndCountsClippedFrames) {
  struct Case {
    float level;
    bool clip_output;
    // Every output sample.
    float out;
    std::uint32_t clips_per_chunk;
  };
  // One centred track: each side carries the level times cos(pi/4).
  const float centre = static_cast<float>(std::cos(std::numbers::pi / 4.0));
  const Case cases[] = {
      {0.25f, false, 0.25f * centre, 0},
      {0.25f, true, 0.25f * centre, 0},
      {2.0f, false, 2.0f * centre, 64},
      {2.0f, true, 1.0f, 64},
      {-2.0f, true, -1.0f, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + (c.clip_output ? " clamped" : ""));
    engine::EngineConfig cfg = test_config();
    cfg.clip_output = c.clip_output;
    auto e = engine::engine(cfg);
    ASSERT_FALSE(e.controller.load(constant_program(c.level)).has_value());
    e.controller.play();
    const Block one = pull(e.processor, 64);
    for (std::size_t k = 0; k < 64; ++k) ASSERT_NEAR(one.left[k], c.out, 1e-6f) << k;

    shared::Shared& shared = e.controller.shared();
    const shared::MeterReading first = shared.meter(2, 0);
    const float peak = std::fabs(c.out);
    EXPECT_NEAR(first.peak_left, peak, 1e-6f);
    EXPECT_NEAR(first.peak_right, peak, 1e-6f);
    EXPECT_NEAR(first.rms_left, peak * std::sqrt(1.0 - kMeterKeep), 1e-6);
    EXPECT_EQ(first.clips, c.clips_per_chunk);

    // A second read with nothing rendered: no peak, no clip, the same level.
    const shared::MeterReading again = shared.meter(2, 0);
    EXPECT_EQ(again.peak_left, 0.0f);
    EXPECT_EQ(again.clips, 0u);
    EXPECT_EQ(again.rms_left, first.rms_left);

    pull(e.processor, 3 * 64);
    const shared::MeterReading later = shared.meter(7, 99);  // any other kind is the master
    EXPECT_EQ(later.clips, 3 * c.clips_per_chunk);
    EXPECT_NEAR(later.rms_left, peak * std::sqrt(1.0 - std::pow(kMeterKeep, 4)), 1e-6);
  }
}

TEST(EngineOutput, NonFiniteOutputIsSilencedAndCounted) {
  // Two tracks near the float maximum: their sum on the master overflows to
  // infinity, which only the output stage can catch.
  auto e = engine::engine(test_config());
  ASSERT_FALSE(e.controller.load(constant_program(program_with({"GrandPiano", "GrandPiano"}),
                                                  3.0e38f))
                   .has_value());
  e.controller.play();
  const Block out = pull(e.processor, 128);
  for (std::size_t k = 0; k < 128; ++k) {
    ASSERT_EQ(out.left[k], 0.0f) << k;
    ASSERT_EQ(out.right[k], 0.0f) << k;
  }
  shared::Shared& shared = e.controller.shared();
  EXPECT_EQ(shared.scrubbed_samples(), 256u);
  const shared::MeterReading master = shared.meter(2, 0);
  EXPECT_EQ(master.peak_left, 0.0f);
  EXPECT_EQ(master.clips, 0u);
}

TEST(EngineOutput, TimingCountsEveryCallOnlyWhenAsked) {
  for (const bool measure : {false, true}) {
    SCOPED_TRACE(measure);
    engine::EngineConfig cfg = test_config();
    cfg.measure_timing = measure;
    auto e = engine::engine(cfg);
    ASSERT_FALSE(e.controller.load(constant_program(0.25f)).has_value());
    e.controller.play();
    for (int i = 0; i < 10; ++i) pull(e.processor, 256);
    // A call for no frames is timed too; whatever time it takes is more
    // than the audio it produced.
    pull(e.processor, 0);
    shared::Shared& shared = e.controller.shared();
    const shared::TimingStats t = shared.timing();
    if (!measure) {
      EXPECT_EQ(t.callbacks, 0u);
      EXPECT_EQ(t.p50_us, 0.0);
      continue;
    }
    EXPECT_EQ(t.callbacks, 11u);
    EXPECT_GE(t.overruns, 1u);
    EXPECT_GT(t.max_us, 0.0);
    EXPECT_GT(t.mean_us, 0.0);
    EXPECT_LE(t.mean_us, t.max_us);
    EXPECT_GE(t.p50_us, 5.0);
    EXPECT_LE(t.p50_us, t.p95_us);
    EXPECT_LE(t.p95_us, t.p99_us);
    EXPECT_LE(t.p99_us, t.p999_us);
    EXPECT_LE(t.p999_us, std::max(t.max_us, 5.0));
    shared.reset_timing();
    EXPECT_EQ(shared.timing().callbacks, 0u);
    EXPECT_EQ(shared.timing().p999_us, 0.0);
  }
}

}  // namespace
}  // namespace tonvel_runtime::testing
