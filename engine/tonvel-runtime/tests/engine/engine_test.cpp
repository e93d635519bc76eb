// The real-time engine driven as an audio callback drives it: the worked
// numbers of the command ring, the crossfade, the clicks and the loop, live
// settings across swaps, and a second thread sending commands while the
// processor runs without a single allocation or free.

#include "tonvel_runtime/engine/engine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "tonvel_testing/alloc_counter.hpp"
#include "support/engine_rig.hpp"
#include "support/fixture.hpp"

namespace tonvel_runtime::testing {
namespace {

using engine::EngineConfig;
using engine::ProgramPtr;

TEST(Engine, CommandRingHoldsAPowerOfTwoAndCountsWhatItDrops) {
  struct Case {
    std::uint64_t asked;
    std::uint64_t holds;
  };
  for (const Case c : {Case{0, 64}, Case{63, 64}, Case{64, 64}, Case{65, 128}, Case{4096, 4096}}) {
    EngineConfig cfg = test_config();
    cfg.command_capacity = c.asked;
    auto e = engine::engine(cfg);
    for (std::uint64_t i = 0; i < c.holds; ++i) e.controller.pause();
    EXPECT_EQ(e.controller.shared().dropped(), 0u) << c.asked;
    e.controller.pause();
    EXPECT_EQ(e.controller.shared().dropped(), 1u) << c.asked;
    // A Load that does not fit is refused and handed back, not dropped.
    EXPECT_TRUE(e.controller.load(constant_program(0.25f)).has_value());
    EXPECT_EQ(e.controller.shared().dropped(), 1u);
    // A Load sent like any command is dropped, and its program freed here.
    e.controller.send(engine::Load{constant_program(0.25f)});
    EXPECT_EQ(e.controller.shared().dropped(), 2u);
  }
}

TEST(Engine, LoadIsRefusedAtAnotherRateOrWithEightPending) {
  auto e = engine::engine(test_config());
  EngineConfig other = test_config();
  other.sample_rate = 44100;
  auto wrong_rate = engine::engine(other);
  EXPECT_TRUE(wrong_rate.controller.load(constant_program(0.25f)).has_value());
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(e.controller.load(constant_program(0.25f)).has_value());
  EXPECT_TRUE(e.controller.load(constant_program(0.25f)).has_value());
}

TEST(Engine, FirstProgramIsHeardAtFullLevelThenSwapsCrossfade) {
  // 0.03 s at 48000 Hz.
  constexpr std::size_t kFade = 1440;
  auto e = engine::engine(test_config());
  ASSERT_FALSE(e.controller.load(constant_program(0.25f)).has_value());
  e.controller.play();
  const Block first = pull(e.processor, 512);
  const float a = first.left[0];
  ASSERT_GT(a, 0.0f);
  EXPECT_EQ(first.left[511], a);

  ASSERT_FALSE(e.controller.load(constant_program(0.5f)).has_value());
  const Block fade = pull(e.processor, kFade + 512);
  const float b = fade.left[kFade + 100];
  EXPECT_NEAR(b, 2.0f * a, 1e-6f);
  for (std::size_t k = 0; k < kFade; k += 97) {
    const double x = std::min((k + 1.0) / kFade, 1.0) * std::numbers::pi / 2.0;
    EXPECT_NEAR(fade.left[k], std::sin(x) * b + std::cos(x) * a, 1e-6) << k;
  }
  EXPECT_EQ(e.controller.collect_garbage(), 1u);
}

TEST(Engine, SecondLoadWaitsParkedAndAThirdRetiresItUnplayed) {
  auto e = engine::engine(test_config());
  ASSERT_FALSE(e.controller.load(constant_program(0.25f)).has_value());
  e.controller.play();
  const float a = pull(e.processor, 64).left[0];
  ASSERT_FALSE(e.controller.load(constant_program(0.5f)).has_value());
  ASSERT_FALSE(e.controller.load(constant_program(1.0f)).has_value());
  ASSERT_FALSE(e.controller.load(constant_program(0.75f)).has_value());
  // The 0.5 program fades in over 1440 frames, which end within the 23rd
  // chunk; the 0.75 one then fades in from the 0.5 one. 1.0 never sounds.
  const Block out = pull(e.processor, 4000);
  EXPECT_NEAR(out.left[1460], 2.0f * a, 1e-6f);
  for (std::size_t k = 0; k < 1440; k += 61) {
    const double x = (k + 1.0) / 1440.0 * std::numbers::pi / 2.0;
    EXPECT_NEAR(out.left[1472 + k], std::sin(x) * 3.0f * a + std::cos(x) * 2.0f * a, 1e-6) << k;
  }
  EXPECT_NEAR(out.left[3999], 3.0f * a, 1e-6f);
  EXPECT_EQ(e.controller.collect_garbage(), 3u);
}

TEST(Engine, SwapKeepsLiveSettingsOfTheSameStrips) {
  auto e = engine::engine(test_config());
  ASSERT_FALSE(e.controller.load(constant_program(0.25f)).has_value());
  e.controller.play();
  const float a = pull(e.processor, 64).left[0];
  e.controller.set_gain_db(0, 0, true, -20.0f);
  pull(e.processor, 4096);
  ASSERT_FALSE(e.controller.load(constant_program(0.25f)).has_value());
  const Block after = pull(e.processor, 4096);
  EXPECT_NEAR(after.left[4095], a * 0.1f, 1e-6f);
  // NaN removes the live gain: the program's gain applies again.
  e.controller.set_gain_db(0, 0, true, std::nanf(""));
  EXPECT_NEAR(pull(e.processor, 8192).left[8191], a, 1e-6f);
}

TEST(Engine, CountInClicksThenThePositionMoves) {
  auto e = engine::engine(test_config());
  ASSERT_FALSE(e.controller.load(constant_program(0.0f)).has_value());
  e.controller.play_with_count_in(2);
  // 120 quarters a minute in 4/4: 24000 samples a beat, 8 beats.
  const Block count = pull(e.processor, 192000);
  EXPECT_EQ(e.controller.shared().transport_state(), 1);
  EXPECT_EQ(e.processor.position(), 0u);
  const double decay = std::exp(-1.0 / (0.012 * kRate));
  for (int beat = 0; beat < 8; ++beat) {
    const double hz = beat % 4 == 0 ? 1760.0 : 1175.0;
    const double inc = 2.0 * std::numbers::pi * hz / kRate;
    for (std::size_t k : {1u, 5u, 17u, 63u, 64u, 200u}) {
      const double want = std::sin(k * inc) * 0.25 * std::pow(decay, k);
      EXPECT_NEAR(count.left[beat * 24000 + k], want, 1e-5) << beat << " " << k;
    }
  }
  // The position read is the one after the last chunk rendered.
  pull(e.processor, 128);
  EXPECT_EQ(e.processor.position(), 128u);
}

TEST(Engine, LoopWrapsExactlyAtItsEndAndShortLoopsAreRefused) {
  auto e = engine::engine(test_config());
  ASSERT_FALSE(e.controller.load(constant_program(0.0f)).has_value());
  e.controller.set_loop({{100, 163}});
  e.controller.play();
  pull(e.processor, 1024);
  EXPECT_EQ(e.processor.position(), 1024u);

  e.controller.seek_samples(0);
  e.controller.set_loop({{100, 164}});
  std::vector<std::uint64_t> positions;
  for (int i = 0; i < 100; ++i) {
    e.processor.process_chunk();
    positions.push_back(e.processor.position());
  }
  // Chunks end on the loop end, which is never reported: the position
  // jumps to the start there.
  int wraps = 0;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    EXPECT_LT(positions[i], 164u) << i;
    if (i > 0 && positions[i] == 100u) ++wraps;
  }
  EXPECT_GE(wraps, 40);
}

TEST(Engine, ChunksFollowTheGridAndEvents) {
  TestFactory factory;
  MapAssets assets;
  Program p = program_with({"GrandPiano"});
  // A note at frame 100.
  p.tracks[0].notes.push_back(note(1, 60.0, 100.0 / kRate, 1.0));
  p.refresh_stats();
  auto e = engine::engine(test_config());
  ASSERT_FALSE(e.controller.load(std::make_unique<PreparedProgram>(
                                     prepare_or_fail(p, graph_of(p), factory, assets)))
                   .has_value());
  e.controller.play();
  std::vector<std::size_t> lengths;
  for (int i = 0; i < 5; ++i) lengths.push_back(e.processor.process_chunk().first.size());
  EXPECT_EQ(lengths, (std::vector<std::size_t>{64, 36, 28, 64, 64}));
}

// A program of the library's own plucked instrument, which (unlike the
// logging test instrument) allocates nothing when told about notes.
ProgramPtr pluck_program(int notes) {
  plan::RegistryFactory factory;
  MapAssets assets;
  std::string source = "composition \"Live\" {\n tempo 240bpm\n instrument pluck: SynthPluck {\n";
  for (int i = 0; i < notes; ++i) source += " play C4 duration 1/16\n play G3 duration 1/16\n";
  source += " }\n}\n";
  const Compiled c = compile(source);
  return std::make_unique<PreparedProgram>(prepare_or_fail(*c.program, *c.graph, factory, assets));
}

TEST(Engine, ProcessNeverAllocatesWhileAnotherThreadSendsCommands) {
  auto e = engine::engine(test_config());
  std::vector<ProgramPtr> programs;
  for (int i = 0; i < 6; ++i) programs.push_back(pluck_program(i + 3));
  std::atomic<bool> done{false};
  std::thread control([&] {
    std::uint64_t id = 1;
    for (ProgramPtr& program : programs) {
      while (auto back = e.controller.load(std::move(program))) {
        program = std::move(*back);
        std::this_thread::yield();
      }
      e.controller.play();
      e.controller.set_loop({{0, 4800}});
      e.controller.note_on(0, id, 60.0f, 0.8f);
      e.controller.set_gain_db(0, 0, true, -6.0f);
      e.controller.set_pan(0, 0, true, 0.5f);
      e.controller.set_metronome(true, -12.0f);
      e.controller.set_tap(1, 0);
      e.controller.seek_samples(1000);
      e.controller.note_off(0, id++);
      e.controller.stop();
      e.controller.play();
      e.controller.collect_garbage();
    }
    e.controller.send(engine::Unload{});
    done = true;
  });
  std::vector<float> left(256);
  std::vector<float> right(256);
  tonvel_testing::AllocationScope heap;
  int blocks = 0;
  while (!done.load() || blocks < 200) {
    e.processor.process(left, right);
    ++blocks;
  }
  EXPECT_EQ(heap.allocations(), 0u);
  EXPECT_EQ(heap.frees(), 0u);
  control.join();
  for (int i = 0; i < 100; ++i) e.processor.process(left, right);
  e.controller.collect_garbage();
}

#if defined(__x86_64__)
TEST(Engine, DenormalsAreFlushedOnlyDuringProcess) {
  auto e = engine::engine(test_config());
  const unsigned before = _mm_getcsr();
  pull(e.processor, 128);
  EXPECT_EQ(_mm_getcsr(), before);
  EXPECT_EQ(before & 0x8040u, 0u);
}
#endif

}  // namespace
}  // namespace tonvel_runtime::testing
