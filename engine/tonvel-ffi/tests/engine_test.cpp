/*
 * Exercises the engine handle of the foreign-function layer: creation limits, program loading, the
 * monitor gain and clipping helpers, transport and loops, strips, live notes, meters, loudness
 * statistics, the tap, and use from two threads at once. Most tests compile a session with
 * compiled_session, load it through playing_engine and drive the audio callback with run. Later
 * checks read results back through the public calls, or read engine fields such as max_block,
 * silenced and loudness directly. Text answers are released through take or take_json before they
 * are inspected.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "compiled_session.hpp"
#include "engine/engine_handle.hpp"
#include "engine/output_stage.hpp"
#include "tonvel_testing/alloc_counter.hpp"

namespace tonvel_ffi {
namespace {

using nlohmann::json;

// Lets unique_ptr release an engine through the library's own free call, so each engine is freed
// when it leaves scope, even after a failed ASSERT.
struct EngineDeleter {
  void operator()(TonvelEngine* e) const { tonvel_engine_free(e); }
};
using EnginePtr = std::unique_ptr<TonvelEngine, EngineDeleter>;

// The id the engine gives the first live note, 2^62; later notes take the following ids in turn,
// and a refused note answers 0.
constexpr std::uint64_t kFirstLiveNote = std::uint64_t{1} << 62;

// An engine playing the two-track composition.
EnginePtr playing_engine(TonvelCompiler* session) {
  // 256-frame blocks at 48 kHz: the block size run uses and the rate the frame counts in these
  // tests are worked out for.
  EnginePtr engine(tonvel_engine_new(256, 48000.0));
  // A failed load marks the test as failed but still returns the engine, so the caller carries on.
  EXPECT_EQ(take_json(tonvel_engine_load(engine.get(), session))["ok"], true);
  tonvel_engine_play(engine.get());
  return engine;
}

// Runs the callback for `frames` frames in blocks of 256; answers the last block.
std::vector<float> run(TonvelEngine* engine, std::size_t frames) {
  std::vector<float> left(256), right(256);
  // Rounds up to whole blocks: 9600 frames are 37.5 blocks, so 38 callbacks and 9728 frames run,
  // while 25600 is exactly 100 blocks. Only the left buffer of the final block comes back.
  for (std::size_t done = 0; done < frames; done += 256) tonvel_engine_process(engine, left.data(), right.data(), 256);
  return left;
}

TEST(EngineHandleTest, CreationClampsRateAndBlock) {
  // Each row gives a requested block and rate, then the expected result: a block of 0 becomes 16
  // and 100000 becomes 65536; a NaN rate becomes 48000, 500000 becomes 384000, 1000 is raised to
  // 8000, and 44100.5 rounds to 44101.
  const struct {
    std::uint32_t block;
    double rate;
    std::uint64_t max_block;
    std::uint32_t sample_rate;
  } cases[] = {
      {0, std::nan(""), 16, 48000},
      {100000, 500000.0, 65536, 384000},
      {512, 44100.5, 512, 44101},
      {512, 1000.0, 512, 8000},
  };
  for (const auto& c : cases) {
    EnginePtr e(tonvel_engine_new(c.block, c.rate));
    EXPECT_EQ(e->max_block, c.max_block);
    EXPECT_EQ(e->sample_rate, c.sample_rate);
    // The loudness scratch buffer holds three seconds at the limited rate, for example 3 × 48000 =
    // 144000 samples.
    EXPECT_EQ(e->loudness.scratch_left.size(), 3u * c.sample_rate);
  }
}

TEST(EngineHandleTest, LoadAnswers) {
  EnginePtr engine(tonvel_engine_new(256, 48000.0));
  SessionPtr empty(tonvel_compiler_new());
  // An empty session is refused with its own message; a null engine or a null session each get the
  // two-key null pointer document.
  EXPECT_EQ(take(tonvel_engine_load(engine.get(), empty.get())),
            R"({"error":"there is no compiled program to load","ok":false})");
  EXPECT_EQ(take(tonvel_engine_load(nullptr, empty.get())), R"({"error":"null pointer","ok":false})");
  EXPECT_EQ(take(tonvel_engine_load(engine.get(), nullptr)), R"({"error":"null pointer","ok":false})");
  // With nothing loaded the engine reports one meter; a null buffer with size 0 only asks for the
  // count.
  EXPECT_EQ(tonvel_engine_meters(engine.get(), nullptr, 0), 1u);

  SessionPtr session = compiled_session();
  const std::string answer = take(tonvel_engine_load(engine.get(), session.get()));
  json doc = json::parse(answer);
  std::vector<std::string> keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  // nlohmann::json's default object keeps its keys sorted, so this checks which keys are present,
  // not their order; the raw-text checks below fix ok as true and voices, 64, as the last key.
  EXPECT_EQ(keys, (std::vector<std::string>{"estimated_bytes", "latency_frames", "nodes", "ok", "prepare_us", "voices"}));
  EXPECT_TRUE(answer.find(R"("ok":true)") != std::string::npos) << answer;
  EXPECT_TRUE(answer.ends_with(R"("voices":64})")) << answer;
  EXPECT_GT(doc["nodes"].get<int>(), 0);
  // Two tracks, one bus and the master.
  EXPECT_EQ(tonvel_engine_meters(engine.get(), nullptr, 0), 4u);
  // The audio thread publishes the program's length once it takes it.
  run(engine.get(), 256);
  // The audio thread publishes the duration, so one callback must run before it reads above 0.9 s.
  EXPECT_GT(tonvel_engine_duration(engine.get()), 0.9);
}

TEST(EngineHandleTest, MonitorGainRampsOverOneCallback) {
  std::vector<float> left(4, 0.5f), right(4, 0.5f);
  float current = 1.0f;
  // Ramping from 1 toward a linear target of 0 over 4 frames gives gains 0.75, 0.5, 0.25 and 0;
  // times 0.5 these are the expected samples, and current ends at the target.
  engine::apply_monitor_gain(0.0f, current, left.data(), right.data(), 4);
  EXPECT_EQ(left, (std::vector<float>{0.375f, 0.25f, 0.125f, 0.0f}));
  EXPECT_EQ(current, 0.0f);
  std::vector<float> unity(4, 0.3f);
  current = 1.0f;
  // Both channel pointers name the same buffer, so any gain other than exactly 1 would be applied
  // twice; the samples must stay at 0.3.
  engine::apply_monitor_gain(1.0f, current, unity.data(), unity.data(), 4);
  EXPECT_EQ(unity, std::vector<float>(4, 0.3f));
}

TEST(EngineHandleTest, ClipCountsFramesOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> left{1.5f, 1.0f, -2.0f, 0.2f, nan};
  std::vector<float> right{1.5f, -1.0f, 0.5f, 0.1f, 0.0f};
  // Frames 0 and 2 each have a sample beyond ±1. Frame 0 has two such samples but counts once.
  // Frame 1 sits exactly at ±1 and is left alone. The NaN in frame 4 is neither counted nor
  // changed.
  EXPECT_EQ(engine::clip_frames(left.data(), right.data(), 5), 2u);
  EXPECT_EQ(left[0], 1.0f);
  EXPECT_EQ(right[0], 1.0f);
  EXPECT_EQ(left[1], 1.0f);
  EXPECT_EQ(left[2], -1.0f);
  EXPECT_EQ(right[2], 0.5f);
  EXPECT_TRUE(std::isnan(left[4]));
}

TEST(EngineHandleTest, MonitorGainOfMinus120SilencesAfterOneCallback) {
  SessionPtr session = compiled_session();
  EnginePtr quiet = playing_engine(session.get());
  EnginePtr plain = playing_engine(session.get());
  // The first callback after a change only ramps the gain, so only the second block of the quiet
  // engine is checked for exact zeros.
  tonvel_engine_set_monitor_gain(quiet.get(), -120.0f);
  tonvel_engine_set_monitor_gain(plain.get(), 0.0f);
  run(quiet.get(), 256);
  std::vector<float> silent = run(quiet.get(), 256);
  EXPECT_EQ(silent, std::vector<float>(256, 0.0f));
  // At 0 dB the processor's samples pass unchanged: the same as an engine
  // whose gain was never touched.
  EnginePtr untouched = playing_engine(session.get());
  // Each engine runs one callback first, so both have the same gain and position before the
  // compared block.
  run(plain.get(), 256);
  run(untouched.get(), 256);
  std::vector<float> a = run(plain.get(), 256);
  EXPECT_EQ(a, run(untouched.get(), 256));
  EXPECT_NE(a, std::vector<float>(256, 0.0f));
}

TEST(EngineHandleTest, ProcessAllocatesNothingAndASilencedEngineWritesZeros) {
  SessionPtr session = compiled_session();
  EnginePtr engine = playing_engine(session.get());
  std::vector<float> left(256, 0.7f), right(256, 0.7f);
  // The first callback takes the program, and any allocation that needs happens outside the
  // counting scope.
  tonvel_engine_process(engine.get(), left.data(), right.data(), 256);  // takes the program
  {
    // No allocation or free may happen across twenty steady callbacks plus one that follows a gain
    // change.
    tonvel_testing::AllocationScope heap;
    for (int i = 0; i < 20; ++i) tonvel_engine_process(engine.get(), left.data(), right.data(), 256);
    tonvel_engine_set_monitor_gain(engine.get(), -6.0f);
    tonvel_engine_process(engine.get(), left.data(), right.data(), 256);
    EXPECT_EQ(heap.allocations(), 0u);
    EXPECT_EQ(heap.frees(), 0u);
  }
  TonvelEngineStats before{};
  tonvel_engine_stats(engine.get(), &before);
  // Setting the flag directly makes the next callback overwrite the 0.7 samples with zeros; the
  // scrub count must rise by exactly one for that 256-frame call.
  engine->silenced.store(true);
  std::fill(left.begin(), left.end(), 0.7f);
  tonvel_engine_process(engine.get(), left.data(), right.data(), 256);
  EXPECT_EQ(left, std::vector<float>(256, 0.0f));
  TonvelEngineStats after{};
  tonvel_engine_stats(engine.get(), &after);
  EXPECT_EQ(after.scrubbed_samples, before.scrubbed_samples + 1);
  // A null handle gives silence; null buffers or no frames do nothing.
  std::fill(left.begin(), left.end(), 0.7f);
  // A null engine still zeroes the buffers it is given; the call with a null left buffer is only
  // checked for returning.
  tonvel_engine_process(nullptr, left.data(), right.data(), 256);
  EXPECT_EQ(left, std::vector<float>(256, 0.0f));
  tonvel_engine_process(nullptr, nullptr, right.data(), 256);
}

TEST(EngineHandleTest, LoopsAreSetOnlyWhenWellFormed) {
  SessionPtr session = compiled_session();
  // Only the first row loops: a reversed range, a NaN start, a span of 1e-9 and a disabled loop
  // all let playback run on past 0.1 s.
  const struct {
    bool enabled;
    double start;
    double end;
    bool loops;
  } cases[] = {
      {true, 0.0, 0.1, true},
      {true, 2.0, 1.0, false},
      {true, std::nan(""), 0.1, false},
      {true, 0.1, 0.1 + 1e-9, false},
      {false, 0.0, 0.1, false},
  };
  for (const auto& c : cases) {
    EnginePtr engine = playing_engine(session.get());
    tonvel_engine_set_loop(engine.get(), c.enabled, c.start, c.end);
    // 9600 frames round up to 9728, about 0.203 s, well past the loop end.
    run(engine.get(), 9600);  // 0.2 s
    EXPECT_EQ(tonvel_engine_position(engine.get()) < 0.1, c.loops) << c.start << " " << c.end;
  }
}

TEST(EngineHandleTest, TransportAndMetronome) {
  SessionPtr session = compiled_session();
  EnginePtr engine(tonvel_engine_new(256, 48000.0));
  take(tonvel_engine_load(engine.get(), session.get()));
  EXPECT_EQ(tonvel_engine_state(engine.get()), 0u);
  // A count-in of 20 is expected to be stored as 8, and the NaN last argument must not stop the
  // call; after play the engine reports state 1 with the position held at 0.
  tonvel_engine_set_metronome(engine.get(), true, 20, std::nanf(""));
  EXPECT_EQ(engine->count_in_bars.load(), 8u);
  tonvel_engine_play(engine.get());
  run(engine.get(), 256);
  EXPECT_EQ(tonvel_engine_state(engine.get()), 1u);  // counting in
  EXPECT_EQ(tonvel_engine_position(engine.get()), 0.0);
  tonvel_engine_pause(engine.get());
  run(engine.get(), 256);
  EXPECT_EQ(tonvel_engine_state(engine.get()), 2u);
  // A NaN seek while paused must be ignored; stop takes effect in the next callback and returns
  // the state to 0.
  tonvel_engine_seek(engine.get(), std::nan(""));
  tonvel_engine_stop(engine.get());
  run(engine.get(), 256);
  EXPECT_EQ(tonvel_engine_state(engine.get()), 0u);
  // A seek while stopped also lands in the next callback, at exactly 0.5 s.
  tonvel_engine_seek(engine.get(), 0.5);
  run(engine.get(), 256);
  EXPECT_DOUBLE_EQ(tonvel_engine_position(engine.get()), 0.5);
  // Null handles answer neutrally.
  EXPECT_EQ(tonvel_engine_state(nullptr), 0u);
  EXPECT_EQ(tonvel_engine_position(nullptr), 0.0);
  tonvel_engine_play(nullptr);
}

TEST(EngineHandleTest, StripSettingsReachTheMixer) {
  SessionPtr session = compiled_session();
  const std::vector<float> silence(256, 0.0f);
  // Another parameter number or a NaN value changes nothing.
  EnginePtr untouched = playing_engine(session.get());
  // Both calls must be ignored, so about 0.1 s later (19 blocks) the last block still sounds.
  tonvel_engine_set_strip(untouched.get(), 7, 0, 4, 1.0f);
  tonvel_engine_set_strip(untouched.get(), 7, 0, 2, std::nanf(""));
  EXPECT_NE(run(untouched.get(), 4800), silence);
  // Kind 7 is the master: muting it silences the output.
  EnginePtr muted = playing_engine(session.get());
  tonvel_engine_set_strip(muted.get(), 7, 0, 2, 1.0f);
  EXPECT_EQ(run(muted.get(), 4800), silence);
}

TEST(EngineHandleTest, LiveNotesGetConsecutiveIds) {
  EnginePtr engine(tonvel_engine_new(256, 48000.0));
  EXPECT_EQ(tonvel_engine_note_on(engine.get(), 0, 60.0f, 0.8f), kFirstLiveNote);
  // Pitch 200 and velocity 2.0 are still accepted and take the next id.
  EXPECT_EQ(tonvel_engine_note_on(engine.get(), 0, 200.0f, 2.0f), kFirstLiveNote + 1);
  // A NaN velocity is refused with 0 and uses up no id, so the note after it gets kFirstLiveNote +
  // 2.
  EXPECT_EQ(tonvel_engine_note_on(engine.get(), 0, 60.0f, std::nanf("")), 0u);
  EXPECT_EQ(tonvel_engine_note_on(engine.get(), 0, 60.0f, 0.5f), kFirstLiveNote + 2);
  EXPECT_EQ(tonvel_engine_note_on(nullptr, 0, 60.0f, 0.5f), 0u);
}

TEST(EngineHandleTest, MetersFollowTheProgramsStrips) {
  SessionPtr session = compiled_session();
  EnginePtr engine = playing_engine(session.get());
  run(engine.get(), 9600);
  // The buffer starts zeroed, so zero fields after the call show that nothing was written into it.
  std::vector<TonvelMeter> meters(3);
  // Too small: nothing written, the count returned.
  EXPECT_EQ(tonvel_engine_meters(engine.get(), meters.data(), meters.size()), 4u);
  EXPECT_EQ(meters[0].strip_kind, 0);
  EXPECT_EQ(meters[0].peak_left, 0.0f);
  meters.resize(4);
  ASSERT_EQ(tonvel_engine_meters(engine.get(), meters.data(), meters.size()), 4u);
  // Meters come in strip order: tracks as kind 0 with ids 0 and 1, the bus as kind 1, then the
  // master as kind 2 with id 0. These kinds are numbered differently from the 7 that set_strip
  // uses for the master.
  EXPECT_EQ(meters[0].strip_kind, 0);
  EXPECT_EQ(meters[0].strip_id, 0u);
  EXPECT_EQ(meters[1].strip_kind, 0);
  EXPECT_EQ(meters[1].strip_id, 1u);
  EXPECT_EQ(meters[2].strip_kind, 1);
  EXPECT_EQ(meters[3].strip_kind, 2);
  EXPECT_EQ(meters[3].strip_id, 0u);
  EXPECT_GT(meters[3].peak_left, 0.0f);
  // Reading resets the peaks.
  std::vector<TonvelMeter> again(4);
  tonvel_engine_meters(engine.get(), again.data(), again.size());
  EXPECT_EQ(again[3].peak_left, 0.0f);
}

TEST(EngineHandleTest, StatisticsMeasureEachOutputFrameOnce) {
  SessionPtr session = compiled_session();
  EnginePtr engine(tonvel_engine_new(256, 48000.0));
  TonvelEngineStats stats{};
  tonvel_engine_stats(engine.get(), &stats);
  // Before any program or callback, both loudness values and the true peak read as -infinity and
  // the budget as 0.
  EXPECT_EQ(stats.lufs_momentary, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(stats.lufs_integrated, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(stats.true_peak_db, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(stats.budget_micros, 0.0);

  take(tonvel_engine_load(engine.get(), session.get()));
  tonvel_engine_play(engine.get());
  // 25,600 frames, then 76,800: more than one ring read can copy.
  run(engine.get(), 25600);
  tonvel_engine_stats(engine.get(), &stats);
  // 25600 frames fit in one copy, so the read position is 25600 and the meter history has 25600 /
  // 4800 = 5 entries (5.33 rounded down), one per 0.1 s at 48 kHz.
  EXPECT_EQ(engine->loudness.read_position, 25600u);
  EXPECT_EQ(engine->loudness.meter.history().size(), 25600u / 4800u);
  EXPECT_TRUE(std::isfinite(stats.lufs_momentary));
  EXPECT_GT(stats.callbacks, 0u);
  EXPECT_GT(stats.peak_voices, 0u);
  run(engine.get(), 76800);
  tonvel_engine_stats(engine.get(), &stats);
  // Only the 65,536 frames copied were measured, and the read position is
  // where that copy ended.
  EXPECT_EQ(engine->loudness.read_position, 102400u);
  EXPECT_EQ(engine->loudness.meter.history().size(), (25600u + 65536u) / 4800u);
  // Asking again without new output measures nothing more.
  tonvel_engine_stats(engine.get(), &stats);
  EXPECT_EQ(engine->loudness.meter.history().size(), (25600u + 65536u) / 4800u);

  // Reset returns the counters to 0 and the integrated loudness to -infinity.
  tonvel_engine_reset_stats(engine.get());
  tonvel_engine_stats(engine.get(), &stats);
  EXPECT_EQ(stats.callbacks, 0u);
  EXPECT_EQ(stats.peak_voices, 0u);
  EXPECT_EQ(stats.clamped_samples, 0u);
  EXPECT_EQ(stats.lufs_integrated, -std::numeric_limits<double>::infinity());
}

TEST(EngineHandleTest, TapReadsTheLatestFrames) {
  SessionPtr session = compiled_session();
  EnginePtr engine = playing_engine(session.get());
  // Kind 2 with id 0 is the master in the meters' numbering.
  tonvel_engine_set_tap(engine.get(), 2, 0);
  run(engine.get(), 2560);
  // 2560 frames are ten callbacks; at least 2048 of them must be waiting in the tap.
  EXPECT_GE(tonvel_engine_tap_frames(engine.get()), 2048u);
  std::vector<float> left(100000), right(100000);
  // A 100000-frame request is answered with 65536 frames; a null buffer or a zero count answers 0.
  EXPECT_EQ(tonvel_engine_read_tap(engine.get(), left.data(), right.data(), left.size()), 65536u);
  EXPECT_EQ(tonvel_engine_read_tap(engine.get(), nullptr, right.data(), 10), 0u);
  EXPECT_EQ(tonvel_engine_read_tap(engine.get(), left.data(), right.data(), 0), 0u);
}

// The application's shape: a device thread calls process while the main
// thread sends transport, strip and live-note commands and reads meters.
TEST(EngineHandleTest, AudioThreadAndControllingThreadRunTogether) {
  SessionPtr session = compiled_session();
  // 128-frame blocks here, so the device thread makes more callbacks in the same time.
  EnginePtr engine(tonvel_engine_new(128, 48000.0));
  take(tonvel_engine_load(engine.get(), session.get()));
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> callbacks{0};
  // Runs callbacks back to back until stop is set, counting each one so the main thread can wait
  // for them.
  std::thread device([&] {
    std::vector<float> left(128), right(128);
    while (!stop.load()) {
      tonvel_engine_process(engine.get(), left.data(), right.data(), 128);
      callbacks.fetch_add(1);
    }
  });
  tonvel_engine_play(engine.get());
  for (int i = 0; i < 50; ++i) {
    const std::uint64_t id = tonvel_engine_note_on(engine.get(), 0, 60.0f + static_cast<float>(i % 12), 0.7f);
    // Cycles through strip kinds 0 to 2 and parameter numbers 0 to 4, some of which the engine
    // ignores, while audio is running.
    tonvel_engine_set_strip(engine.get(), i % 3, 0, static_cast<std::uint32_t>(i % 5), -3.0f);
    std::vector<TonvelMeter> meters(64);
    tonvel_engine_meters(engine.get(), meters.data(), meters.size());
    TonvelEngineStats stats{};
    tonvel_engine_stats(engine.get(), &stats);
    tonvel_engine_note_off(engine.get(), 0, id);
    if (i == 25) tonvel_engine_seek(engine.get(), 0.25);
  }
  tonvel_engine_all_notes_off(engine.get());
  while (callbacks.load() < 100) std::this_thread::yield();
  stop.store(true);
  device.join();
  // Running concurrently must not have made the engine silence itself.
  EXPECT_FALSE(engine->silenced.load());
}

}  // namespace
}  // namespace tonvel_ffi
