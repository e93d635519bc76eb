// Offline renders of compiled compositions: where the tail stops, ranges,
// stems against the mix, latency, progress and cancellation, and the
// errors decided before any audio is rendered.

#include "tonvel_render/render.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "support/compose.hpp"

namespace tonvel_render::render {
namespace {

using testing::Composed;
using testing::compose;

// One second of every test program is 48000 frames at this rate.
constexpr std::uint32_t kRate = 48000;
// The adapter's silence threshold, -90 dBFS.
constexpr float kThreshold = 3.1622776e-5f;

// Every asset load fails, so only compositions using built-in synth instruments can render.
class NoAssets : public tonvel_runtime::plan::AssetProvider {
 public:
  std::expected<tonvel_runtime::plan::AssetPtr, std::string> load(std::string_view) override {
    return std::unexpected("no assets");
  }
};

// Holds the render result together with each progress value reported, in order.
struct Outcome {
  std::expected<RenderOutput, RenderError> result;
  std::vector<double> progress;
};

// The cancel flag starts as `cancel_before`. With `cancel_at_first_report`, the first progress
// callback sets it, so the render sees cancellation only after that report.
Outcome run(const Composed& c, const RenderSettings& settings, bool cancel_at_first_report = false,
        bool cancel_before = false) {
  NoAssets assets;
  std::atomic<bool> cancel{cancel_before};
  Outcome r;
  r.result = render(*c.program, *c.graph, assets, settings, [&](double f) {
    r.progress.push_back(f);
    if (cancel_at_first_report) cancel = true;
  }, cancel);
  return r;
}

// A program whose master limiter is removed, so that the master adds its
// inputs and nothing else.
Composed without_master_effects(const Composed& c) {
  // The compiled program is copied so the shared one keeps its limiter. The graph is then rebuilt
  // from the edited copy at kRate, and a build failure is recorded as a test failure.
  auto program = std::make_shared<tonvel_ir::music::Program>(*c.program);
  program->master.peak_limit_db.reset();
  auto graph = tonvel_compiler::build_graph(*program, kRate);
  EXPECT_TRUE(graph.has_value());
  return {program, std::make_shared<tonvel_ir::graph::DspGraph>(*graph)};
}

// A frame counts as loud if either channel exceeds the -90 dBFS threshold.
bool loud(const AudioData& a, std::uint64_t frame) {
  return std::fabs(a.channels[0][frame]) > kThreshold || std::fabs(a.channels[1][frame]) > kThreshold;
}

// At 120 bpm a quarter note lasts 0.5 s, so the body is 24000 frames.
const char* const kPluck = R"(composition "Pluck" {
    tempo 120bpm
    instrument pluck: SynthPluck {
        play C4 duration 1/4
    }
}
)";

// The half-note chord gives a body of one second, 48000 frames, and the reverb rings on after it.
const char* const kPadInReverb = R"(composition "Pad" {
    tempo 120bpm
    instrument pad: SynthPad {
        effects { reverb }
        play [C4, E4, G4] duration 1/2
    }
}
)";

// Uses default settings. The output must end on a loud frame, with the tail lying strictly between
// zero and 30 seconds, and no stems are produced unless asked for.
TEST(Render, TailEndsRightAfterTheLastLoudFrameOnceSilenceFollows) {
  const Composed c = compose(kPadInReverb);
  RenderSettings settings;
  const Outcome r = run(c, settings);
  ASSERT_TRUE(r.result.has_value()) << error_text(r.result.error());
  const RenderStats& s = r.result->stats;
  EXPECT_FALSE(s.tail_truncated);
  EXPECT_EQ(s.body_frames, 48000u);
  EXPECT_GT(s.frames, s.body_frames);
  EXPECT_LT(s.frames, s.body_frames + 30 * kRate);
  EXPECT_EQ(s.tail_frames, s.frames - s.body_frames);
  EXPECT_EQ(r.result->mix.frames(), s.frames);
  EXPECT_TRUE(loud(r.result->mix, s.frames - 1));
  EXPECT_EQ(r.result->mix.sample_rate, kRate);
  EXPECT_TRUE(r.result->stems.empty());
}

// The plucked note has faded before the 24000-frame body ends. The output is still the whole body:
// trailing silence is trimmed only from the tail.
TEST(Render, SilenceNeverCutsIntoTheBody) {
  // The pluck has died away before the program ends.
  const Composed c = compose(kPluck);
  const Outcome r = run(c, RenderSettings{});
  ASSERT_TRUE(r.result.has_value());
  EXPECT_EQ(r.result->stats.frames, 24000u);
  EXPECT_EQ(r.result->stats.tail_frames, 0u);
  EXPECT_FALSE(r.result->stats.tail_truncated);
}

// A 0.1 s tail is 4800 frames. The reverb is still loud there, so the render stops at that limit
// and flags the tail as truncated.
TEST(Render, StillLoudAtTheEndOfTheTailStopsAtTheLongestTail) {
  const Composed c = compose(kPadInReverb);
  RenderSettings settings;
  settings.tail_sec = 0.1;
  const Outcome r = run(c, settings);
  ASSERT_TRUE(r.result.has_value()) << error_text(r.result.error());
  const RenderStats& s = r.result->stats;
  EXPECT_TRUE(s.tail_truncated);
  EXPECT_EQ(s.frames, s.body_frames + 4800);
  EXPECT_EQ(r.result->mix.frames(), s.frames);
}

TEST(Render, WithoutTailTheOutputIsExactlyTheBody) {
  const Composed c = compose(kPadInReverb);
  RenderSettings settings;
  settings.tail_sec = 0.0;
  const Outcome r = run(c, settings);
  ASSERT_TRUE(r.result.has_value());
  EXPECT_EQ(r.result->stats.frames, r.result->stats.body_frames);
  EXPECT_FALSE(r.result->stats.tail_truncated);
}

// The rest lasts 0.5 s, so the range 0.5 to 1.0 s starts where E4 does, at frame 24000. The
// range's 24000 frames must equal frames 24000 to 47999 of the whole render exactly.
TEST(Render, RangeRendersTheSameAudioAsTheWholeProgramThere) {
  const Composed c = compose(R"(composition "Range" {
    tempo 120bpm
    instrument pluck: SynthPluck {
        rest 1/4
        play E4 duration 1/4
        play G4 duration 1/4
    }
}
)");
  RenderSettings whole;
  whole.tail_sec = 0.0;
  RenderSettings part = whole;
  part.range = {{0.5, 1.0}};
  const Outcome a = run(c, whole);
  const Outcome b = run(c, part);
  ASSERT_TRUE(a.result.has_value());
  ASSERT_TRUE(b.result.has_value());
  ASSERT_EQ(b.result->stats.frames, 24000u);
  ASSERT_GE(a.result->stats.frames, 48000u);
  for (std::uint64_t k = 0; k < 24000; ++k) {
    ASSERT_EQ(b.result->mix.channels[0][k], a.result->mix.channels[0][24000 + k]) << k;
    ASSERT_EQ(b.result->mix.channels[1][k], a.result->mix.channels[1][24000 + k]) << k;
  }
}

// A range far past the program's end still renders its full 0.5 s, and that audio is silent.
TEST(Render, RangeBeyondTheProgramRendersWhatSoundsThere) {
  const Composed c = compose(kPluck);
  RenderSettings settings;
  settings.tail_sec = 0.0;
  settings.range = {{10.0, 10.5}};
  const Outcome r = run(c, settings);
  ASSERT_TRUE(r.result.has_value());
  EXPECT_EQ(r.result->stats.frames, 24000u);
  EXPECT_FALSE(loud(r.result->mix, 100));
}

// Covers an empty range, a negative start, NaN or infinite bounds and a reversed range. Each is
// refused with the same text, and no progress report is made.
TEST(Render, InvalidRangesAreRefusedBeforeRendering) {
  const Composed c = compose(kPluck);
  const double nan = std::nan("");
  const double inf = INFINITY;
  const std::pair<double, double> ranges[] = {{0, 0}, {-1, 1}, {0, nan}, {0, inf},
                                              {2, 1}, {nan, 1}, {inf, inf}};
  for (const auto& range : ranges) {
    RenderSettings settings;
    settings.range = range;
    const Outcome r = run(c, settings);
    ASSERT_FALSE(r.result.has_value()) << range.first << " " << range.second;
    EXPECT_EQ(error_text(r.result.error()), "invalid render range");
    EXPECT_TRUE(r.progress.empty());
  }
}

// The limit check counts the 0.5 s body plus the default tail: 30.5 s against a 20 s maximum. The
// message rounds seconds to whole numbers, so 30.5 shows as 31 and 3600.4 as 3600. With a NaN
// maximum and no tail, the render goes ahead.
TEST(Render, TooLongCountsBodyAndTail) {
  const Composed c = compose(kPluck);
  RenderSettings settings;
  settings.max_seconds = 20.0;
  const Outcome r = run(c, settings);
  ASSERT_FALSE(r.result.has_value());
  ASSERT_TRUE(std::holds_alternative<TooLong>(r.result.error()));
  EXPECT_NEAR(std::get<TooLong>(r.result.error()).seconds, 30.5, 1e-9);
  EXPECT_EQ(error_text(r.result.error()), "render of 31 s exceeds the configured maximum duration");
  EXPECT_EQ(error_text(TooLong{3600.4}), "render of 3600 s exceeds the configured maximum duration");

  settings.max_seconds = std::nan("");
  settings.tail_sec = 0.0;
  EXPECT_TRUE(run(c, settings).result.has_value());
}

// With no duration limit, a range of 1e9 seconds is refused as a Message naming the GiB the render
// would need.
TEST(Render, MoreMemoryThanTheMachineHasIsRefusedWithAMessage) {
  const Composed c = compose(kPluck);
  RenderSettings settings;
  settings.max_seconds = std::nan("");
  settings.range = {{0.0, 1e9}};
  const Outcome r = run(c, settings);
  ASSERT_FALSE(r.result.has_value());
  ASSERT_TRUE(std::holds_alternative<Message>(r.result.error()));
  const std::string text = error_text(r.result.error());
  EXPECT_EQ(text.rfind("render needs ", 0), 0u) << text;
  EXPECT_NE(text.find(" GiB of memory; render a shorter range"), std::string::npos) << text;
}

// The graph's sample rate is changed to 1000 Hz, outside the accepted range. The preparation error
// text is returned as the render error, and a null progress callback is passed.
TEST(Render, PreparationFailureIsItsMessage) {
  const Composed c = compose(kPluck);
  auto graph = std::make_shared<tonvel_ir::graph::DspGraph>(*c.graph);
  graph->sample_rate = 1000;
  NoAssets assets;
  std::atomic<bool> cancel{false};
  const auto r = render(*c.program, *graph, assets, RenderSettings{}, nullptr, cancel);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(error_text(r.error()), "sample rate 1000 Hz is outside [8000, 384000]");
}

// The keys send to the room bus. The pluck's single effect is the placeholder LIMITER, which
// two_tracks replaces.
const char* const kTwoTracks = R"(composition "Stems" {
    tempo 120bpm
    bus room {
        effects { reverb }
    }
    instrument keys: SynthPad {
        send room -6dB
        play [C4, E4] duration 1/2
    }
    instrument pluck: SynthPluck {
        effects { LIMITER }
        pan -0.5
        play G3 duration 1/4
        play C3 duration 1/4
    }
}
)";

// Replaces the seven characters of LIMITER with the named effect.
std::string two_tracks(const char* pluck_effect) {
  std::string s = kTwoTracks;
  s.replace(s.find("LIMITER"), 7, pluck_effect);
  return s;
}

// Expects three stems the same length as the mix, summing to it within 1e-6 on both channels at
// every frame. Requiring a peak above 0.01 keeps an all-silent render from passing.
void expect_stems_sum_to_mix(const RenderOutput& out) {
  ASSERT_EQ(out.stems.size(), 3u);
  for (const Stem& stem : out.stems) ASSERT_EQ(stem.audio.frames(), out.mix.frames());
  float largest = 0.0f;
  for (int ch = 0; ch < 2; ++ch) {
    for (std::uint64_t k = 0; k < out.mix.frames(); ++k) {
      float sum = 0.0f;
      for (const Stem& stem : out.stems) sum += stem.audio.channels[ch][k];
      ASSERT_NEAR(sum, out.mix.channels[ch][k], 1e-6f) << ch << " " << k;
      largest = std::max(largest, std::fabs(sum));
    }
  }
  EXPECT_GT(largest, 0.01f);
}

// With the master limiter removed, the mix is only the sum of the stems. An eq on the pluck leaves
// the latency at zero.
TEST(Render, StemsSumToTheMixWithoutMasterEffects) {
  const Composed c = without_master_effects(compose(two_tracks("eq")));
  RenderSettings settings;
  settings.prepare.stems = true;
  const Outcome r = run(c, settings);
  ASSERT_TRUE(r.result.has_value()) << error_text(r.result.error());
  EXPECT_EQ(r.result->stats.latency_frames, 0u);
  expect_stems_sum_to_mix(*r.result);
  std::vector<std::string> names;
  for (const Stem& s : r.result->stems) names.push_back(s.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"keys", "pluck", "room"}));
}

// When no stem has the name, the test is marked failed and the mix is returned so the caller can
// continue.
const AudioData& stem_named(const RenderOutput& out, const std::string& name) {
  for (const Stem& s : out.stems) {
    if (s.name == name) return s.audio;
  }
  ADD_FAILURE() << "no stem " << name;
  return out.mix;
}

// Swapping the pluck's eq for a limiter adds latency. Once it is dropped, the mix and the keys
// stem must start sounding at the same frame as without it, and the keys' first 4800 frames must
// be identical.
TEST(Render, LatencyIsDroppedFromTheMixAndEachStem) {
  const Composed plain = without_master_effects(compose(two_tracks("eq")));
  const Composed late = without_master_effects(compose(two_tracks("limiter")));
  RenderSettings settings;
  settings.prepare.stems = true;
  settings.tail_sec = 0.0;
  const Outcome a = run(plain, settings);
  const Outcome b = run(late, settings);
  ASSERT_TRUE(a.result.has_value());
  ASSERT_TRUE(b.result.has_value());
  EXPECT_GT(b.result->stats.latency_frames, 0u);
  expect_stems_sum_to_mix(*b.result);
  // The keys' stem does not pass the limiter: with the latency dropped it
  // is the same stem as in the program without latency.
  const auto first_sound = [](const AudioData& a) {
    for (std::uint64_t k = 0; k < a.frames(); ++k) {
      if (a.channels[0][k] != 0.0f) return k;
    }
    return a.frames();
  };
  const AudioData& keys_a = stem_named(*a.result, "keys");
  const AudioData& keys_b = stem_named(*b.result, "keys");
  EXPECT_EQ(first_sound(keys_b), first_sound(keys_a));
  EXPECT_EQ(first_sound(b.result->mix), first_sound(a.result->mix));
  for (std::uint64_t k = 0; k < 4800; ++k) {
    ASSERT_EQ(keys_b.channels[0][k], keys_a.channels[0][k]) << k;
  }
}

// Progress reports start at 0.0, never fall, stay at or below 0.999 until the last one, and end at
// exactly 1.0.
TEST(Render, ProgressRisesBelowOneUntilTheEnd) {
  const Composed c = compose(kPadInReverb);
  RenderSettings settings;
  settings.tail_sec = 1.0;
  const Outcome r = run(c, settings);
  ASSERT_TRUE(r.result.has_value());
  ASSERT_GE(r.progress.size(), 3u);
  EXPECT_EQ(r.progress.back(), 1.0);
  EXPECT_EQ(r.progress.front(), 0.0);
  for (std::size_t i = 0; i + 1 < r.progress.size(); ++i) {
    EXPECT_LE(r.progress[i], 0.999);
    EXPECT_LE(r.progress[i], r.progress[i + 1]);
  }
  // One report per 8192 frames rendered (the latency and the stop's
  // overshoot of at most a chunk aside), then the final one.
  const std::uint64_t frames = r.result->stats.frames;
  EXPECT_NEAR(static_cast<double>(r.progress.size() - 1), std::ceil(frames / 8192.0), 1.0);
}

// Cancelling before the start gives "render cancelled" with no reports at all. Cancelling at the
// first report leaves only that 0.0 report, with no final 1.0.
TEST(Render, CancelDropsEverythingWithoutAFinalProgressCall) {
  const Composed c = compose(kPadInReverb);
  const Outcome before = run(c, RenderSettings{}, false, true);
  ASSERT_FALSE(before.result.has_value());
  EXPECT_EQ(error_text(before.result.error()), "render cancelled");
  EXPECT_TRUE(before.progress.empty());

  const Outcome during = run(c, RenderSettings{}, true, false);
  ASSERT_FALSE(during.result.has_value());
  EXPECT_TRUE(std::holds_alternative<Cancelled>(during.result.error()));
  EXPECT_EQ(during.progress, std::vector<double>{0.0});
}

// Repeats the cancel at the first report with 2 and 4 node threads.
TEST(Render, CancelWhileThreadsRenderAheadEndsTheRenderAfterThem) {
  // At the first report the node threads render the next run of blocks
  // already: the render must not free the program under them.
  const Composed c = compose(kPadInReverb);
  for (unsigned threads : {2u, 4u}) {
    SCOPED_TRACE(threads);
    RenderSettings settings;
    settings.threads = threads;
    const Outcome during = run(c, settings, true, false);
    ASSERT_FALSE(during.result.has_value());
    EXPECT_TRUE(std::holds_alternative<Cancelled>(during.result.error()));
    EXPECT_EQ(during.progress, std::vector<double>{0.0});
  }
}

// The other thread sets cancel only after the first report has started. The callback spins until
// it sees the cancel, so the render is cancelled at its first report.
TEST(Render, CancelFromAnotherThreadEndsTheRender) {
  const Composed c = compose(kPadInReverb);
  NoAssets assets;
  std::atomic<bool> cancel{false};
  std::atomic<bool> started{false};
  std::thread canceller([&] {
    while (!started.load()) std::this_thread::yield();
    cancel = true;
  });
  std::vector<double> progress;
  // The first report waits for the other thread's cancel, so that the
  // render cannot end before it.
  const auto result = render(*c.program, *c.graph, assets, RenderSettings{}, [&](double f) {
    progress.push_back(f);
    started = true;
    while (!cancel.load()) std::this_thread::yield();
  }, cancel);
  canceller.join();
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(std::holds_alternative<Cancelled>(result.error()));
  EXPECT_EQ(progress, std::vector<double>{0.0});
}

}  // namespace
}  // namespace tonvel_render::render
