// The engine's transport beyond play and count-in: metronome clicks on the
// program's beats, where Stop leaves the position, and Unload fading the
// program out.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/engine_rig.hpp"
#include "tonvel_runtime/engine/engine.hpp"

namespace tonvel_runtime::testing {
namespace {

// 0.03 s at 48000 Hz.
constexpr std::size_t kFade = 1440;

TEST(EngineTransport, MetronomeClicksExactlyOnTheProgramsBeatsWhilePlaying) {
  Program p = program_with({"GrandPiano"});
  // At 130 quarters a minute the beats fall between chunks of the 64-frame
  // grid, so each click shows that a chunk was cut there.
  p.tempo_map.points[0].bpm = 130.0;
  p.end = {1, 1};
  p.end_sec = 4.0 * 60.0 / 130.0;
  engine::ProgramPtr program = constant_program(p, 0.0f);
  const std::vector<plan::Beat> grid = program->beat_grid;
  ASSERT_GE(grid.size(), 9u);
  ASSERT_NE(grid[1].sample % 64, 0u);

  auto e = engine::engine(test_config());
  ASSERT_FALSE(e.controller.load(std::move(program)).has_value());
  e.controller.set_metronome(true, -6.0f);
  // Stopped, the metronome is silent.
  for (const float s : pull(e.processor, 4096).left) ASSERT_EQ(s, 0.0f);

  e.controller.play();
  const Block out = pull(e.processor, grid[8].sample + 1000);
  const double gain = std::pow(10.0, -6.0 / 20.0);
  const double decay = std::exp(-1.0 / (0.012 * kRate));
  for (std::size_t b = 0; b < 9; ++b) {
    const std::size_t at = grid[b].sample;
    const double hz = grid[b].downbeat ? 1760.0 : 1175.0;
    EXPECT_EQ(grid[b].downbeat, b % 4 == 0) << b;
    const double increment = 2.0 * std::numbers::pi * hz / kRate;
    // The previous click has died away and the new one starts at phase 0.
    if (b > 0) {
      EXPECT_EQ(out.left[at - 1], 0.0f) << b;
    }
    EXPECT_EQ(out.left[at], 0.0f) << b;
    for (std::size_t k : {1u, 7u, 40u, 300u}) {
      const double want = std::sin(k * increment) * gain * std::pow(decay, k);
      EXPECT_NEAR(out.left[at + k], want, 1e-5) << b << " " << k;
      EXPECT_EQ(out.right[at + k], out.left[at + k]);
    }
  }

  // Switched off, the next beat is silent (the last click has died away
  // long before it).
  e.controller.set_metronome(false, 0.0f);
  const Block rest = pull(e.processor, grid[9].sample + 100 - (grid[8].sample + 1000));
  for (std::size_t k = rest.left.size() - 200; k < rest.left.size(); ++k) {
    ASSERT_EQ(rest.left[k], 0.0f) << k;
  }
}

TEST(EngineTransport, StopReturnsToTheLoopStartOrToZero) {
  struct Case {
    bool loop;
    std::uint64_t stops_at;
  };
  for (const Case c : {Case{true, 4800}, Case{false, 0}}) {
    SCOPED_TRACE(c.loop);
    auto e = engine::engine(test_config());
    ASSERT_FALSE(e.controller.load(constant_program(0.25f)).has_value());
    if (c.loop) e.controller.set_loop({{4800, 9600}});
    e.controller.play();
    pull(e.processor, 7040);
    ASSERT_EQ(e.processor.position(), 7040u);
    e.controller.stop();
    pull(e.processor, 64);
    EXPECT_EQ(e.processor.position(), c.stops_at);
    shared::Shared& shared = e.controller.shared();
    EXPECT_EQ(shared.transport_state(), 0);
    EXPECT_EQ(shared.position_seconds(), static_cast<double>(c.stops_at) / kRate);
    // Stopped, the position stays; playing again starts from there.
    pull(e.processor, 640);
    EXPECT_EQ(e.processor.position(), c.stops_at);
    e.controller.play();
    pull(e.processor, 64);
    EXPECT_EQ(e.processor.position(), c.stops_at + 64);
  }
}

TEST(EngineTransport, UnloadFadesTheProgramOutThenFreesIt) {
  Program p = program_with({"GrandPiano"});
  p.tracks[0].notes.push_back(note(1, 60.0, 0.0, 1.0));
  p.refresh_stats();
  auto e = engine::engine(test_config());
  shared::Shared& shared = e.controller.shared();
  ASSERT_FALSE(e.controller.load(constant_program(p, 0.25f)).has_value());
  e.controller.play();
  const float a = pull(e.processor, 64).left[0];
  ASSERT_GT(a, 0.0f);
  EXPECT_EQ(shared.end_samples(), 48000u);

  e.controller.send(engine::Unload{});
  // Whole chunks, so that the position is where the last frame ends.
  const Block out = pull(e.processor, 27 * 64);
  EXPECT_EQ(shared.end_samples(), 0u);
  for (std::size_t k = 0; k < kFade; k += 37) {
    const double x = (k + 1.0) / kFade * std::numbers::pi / 2.0;
    EXPECT_NEAR(out.left[k], std::cos(x) * a, 1e-6) << k;
  }
  // The fade ends within the chunk of frames 1408 to 1471: its last frames
  // carry cos(pi/2), a few 1e-17, and nothing follows.
  for (std::size_t k = kFade; k < 1472; ++k) ASSERT_NEAR(out.left[k], 0.0f, 1e-12) << k;
  for (std::size_t k = 1472; k < out.left.size(); ++k) ASSERT_EQ(out.left[k], 0.0f) << k;
  EXPECT_EQ(e.controller.collect_garbage(), 1u);
  // The transport runs on without a program.
  EXPECT_EQ(shared.transport_state(), 1);
  EXPECT_EQ(e.processor.position(), 28u * 64);
}

TEST(EngineTransport, UnloadDuringASwapCutsTheOlderProgramAndFadesTheNewer) {
  auto e = engine::engine(test_config());
  ASSERT_FALSE(e.controller.load(constant_program(0.25f)).has_value());
  e.controller.play();
  const float a = pull(e.processor, 64).left[0];
  ASSERT_FALSE(e.controller.load(constant_program(0.5f)).has_value());
  ASSERT_FALSE(e.controller.load(constant_program(1.0f)).has_value());  // parked
  pull(e.processor, 640);
  e.controller.send(engine::Unload{});
  const Block out = pull(e.processor, kFade + 64);
  // Only the 0.5 program sounds, fading from full level.
  for (std::size_t k = 0; k < kFade; k += 41) {
    const double x = (k + 1.0) / kFade * std::numbers::pi / 2.0;
    EXPECT_NEAR(out.left[k], std::cos(x) * 2.0 * a, 1e-6) << k;
  }
  EXPECT_NEAR(out.left[kFade], 0.0f, 1e-12);
  EXPECT_EQ(out.left.back(), 0.0f);
  EXPECT_EQ(e.controller.collect_garbage(), 3u);
}

}  // namespace
}  // namespace tonvel_runtime::testing
