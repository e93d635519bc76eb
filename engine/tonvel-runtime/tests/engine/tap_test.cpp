// The two scope rings the engine fills: `scope` with the final output of
// every chunk and `tap` with the output of the node a SetTap selects (or
// the final output without one), through swaps and unloads, and both read
// from another thread while the processor runs.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_rig.hpp"
#include "tonvel_runtime/engine/engine.hpp"

namespace tonvel_runtime::testing {
namespace {

constexpr float kLevel = 0.25f;

// The last `frames` frames of a ring.
Block latest(const shared::ScopeRing& ring, std::size_t frames) {
  Block b{std::vector<float>(frames), std::vector<float>(frames)};
  ring.read_latest(b.left, b.right);
  return b;
}

TEST(EngineTap, TapCarriesTheSelectedNodeAndScopeTheOutput) {
  struct Case {
    std::uint32_t kind;
    std::uint32_t number;
    // What the tap ring carries on each side, relative to the instrument's
    // level: the instrument itself (1), its centred fader (cos(pi/4)) or
    // the final output at -20 dB on the master.
    double share;
  };
  const double fader = std::cos(std::numbers::pi / 4.0);
  const double output = fader * 0.1;
  const Case cases[] = {
      {0, 0, output},  // none
      {1, 0, fader},   // track 0's fader
      {3, 0, 1.0},     // track 0's instrument
      {4, 0, 1.0},     // any kind above 3 is an instrument
      {1, 7, output},  // a track without a fader
      {2, 0, output},  // a bus the program lacks
      {3, 1, output},  // a track without an instrument
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.number));
    auto e = engine::engine(test_config());
    shared::Shared& shared = e.controller.shared();
    ASSERT_FALSE(e.controller.load(constant_program(kLevel)).has_value());
    e.controller.set_gain_db(2, 0, true, -20.0f);
    e.controller.play();
    pull(e.processor, 8192);
    e.controller.set_tap(c.kind, c.number);
    const Block out = pull(e.processor, 512);
    ASSERT_NEAR(out.left.back(), output * kLevel, 1e-6);

    // Every frame rendered went into each ring once.
    EXPECT_EQ(shared.scope.frames_written(), 8704u);
    EXPECT_EQ(shared.tap.frames_written(), 8704u);
    const Block tap = latest(shared.tap, 1024);
    const Block scope = latest(shared.scope, 512);
    for (std::size_t k = 0; k < 512; ++k) {
      // SetTap emptied what the ring held before it.
      ASSERT_EQ(tap.left[k], 0.0f) << k;
      ASSERT_NEAR(tap.left[512 + k], c.share * kLevel, 1e-6) << k;
      ASSERT_NEAR(tap.right[512 + k], c.share * kLevel, 1e-6) << k;
      ASSERT_EQ(scope.left[k], out.left[k]) << k;
      ASSERT_EQ(scope.right[k], out.right[k]) << k;
    }
  }
}

TEST(EngineTap, TapFollowsTheCurrentProgramThroughSwapsAndUnload) {
  auto e = engine::engine(test_config());
  shared::Shared& shared = e.controller.shared();
  ASSERT_FALSE(e.controller.load(constant_program(kLevel)).has_value());
  e.controller.set_tap(3, 0);
  e.controller.play();
  pull(e.processor, 512);
  EXPECT_EQ(latest(shared.tap, 1).left[0], kLevel);

  // The new program's instrument is tapped from the swap on; the old one,
  // fading out, no longer writes.
  ASSERT_FALSE(e.controller.load(constant_program(2.0f * kLevel)).has_value());
  pull(e.processor, 2048);
  EXPECT_EQ(shared.tap.frames_written(), 2560u);
  const Block swapped = latest(shared.tap, 2048);
  for (std::size_t k = 0; k < 2048; ++k) ASSERT_EQ(swapped.left[k], 2.0f * kLevel) << k;

  // Without a current program the tap carries the final output, the fade
  // included.
  e.controller.send(engine::Unload{});
  const Block out = pull(e.processor, 2048);
  EXPECT_EQ(shared.tap.frames_written(), 4608u);
  const Block unloaded = latest(shared.tap, 2048);
  EXPECT_EQ(unloaded.left, out.left);
  EXPECT_EQ(unloaded.right, out.right);
}

TEST(EngineTap, RingsAndMetersAreReadFromAnotherThreadWhileProcessRuns) {
  engine::EngineConfig cfg = test_config();
  cfg.measure_timing = true;
  auto e = engine::engine(cfg);
  shared::Shared& shared = e.controller.shared();
  ASSERT_FALSE(e.controller.load(constant_program(kLevel)).has_value());
  e.controller.play();
  // Every frame the engine puts out carries this value.
  const float a = pull(e.processor, 64).left[0];

  std::atomic<bool> done{false};
  std::atomic<std::uint64_t> wrong{0};
  std::atomic<std::uint64_t> reads{0};
  std::thread reader([&] {
    std::vector<float> left(4096);
    std::vector<float> right(4096);
    while (!done.load()) {
      for (const shared::ScopeRing* ring : {&shared.scope, &shared.tap}) {
        ring->read_latest(left, right);
        // A SetTap clearing the tap ring meanwhile may leave one side of a
        // frame cleared and the other not yet.
        for (std::size_t k = 0; k < left.size(); ++k) {
          if ((left[k] != 0.0f && left[k] != a) || (right[k] != 0.0f && right[k] != a)) ++wrong;
        }
      }
      const shared::MeterReading m = shared.meter(2, 0);
      if (m.peak_left != 0.0f && m.peak_left != a) ++wrong;
      if (shared.transport_state() != 1) ++wrong;
      (void)shared.timing();
      (void)shared.position_seconds();
      if (reads.fetch_add(1) % 16 == 0) shared.reset_timing();
    }
  });
  std::vector<float> left(256);
  std::vector<float> right(256);
  // Until the reader has read a few times, and at most the length of the
  // rings, so that no frame the reader may see was written before play.
  for (int block = 0; block < 500 && (block < 50 || reads.load() < 4); ++block) {
    e.processor.process(left, right);
    if (block % 50 == 0) e.controller.set_tap(1, 0);
  }
  done = true;
  reader.join();
  EXPECT_EQ(wrong.load(), 0u);
}

}  // namespace
}  // namespace tonvel_runtime::testing
