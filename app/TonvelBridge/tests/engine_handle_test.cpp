/*
 * Tests the engine handle that plays a compiled program. Engines are made at 48000 Hz, loaded from
 * a CompilerSession, and driven offline with render_offline, which returns left and right buffers.
 * Transport, mixer and live-note commands given between renders only show in state, position and
 * output after the next render. The tests cover a fresh engine, loading, reading meters in one or
 * two calls, transport and looping, the count-in, mute and gain, pan, live notes, reading the tap
 * into caller buffers, and block-wise offline rendering.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/core.h>

#include "live_engine.hpp"
#include "meter_reading.hpp"
#include "tonvel_bridge/engine_handle.hpp"

namespace tonvel_bridge {
namespace {

using testing::compiled;

// Live note ids start at 2^62. note_on returns this for the first note and one more for the next,
// and it returns 0 when it refuses a note.
constexpr std::uint64_t kFirstLiveNote = std::uint64_t{1} << 62;

using Handle = std::shared_ptr<TonvelEngineHandle>;

// The default block is kBlockFrames, which the fresh-engine test shows is 4096 frames.
Handle make_engine(std::uint32_t block = TonvelEngineHandle::kBlockFrames) {
  return std::make_shared<TonvelEngineHandle>(48000.0, block);
}

// An engine with the three-second composition loaded.
Handle loaded_engine(CompilerSession& session, std::uint32_t block = TonvelEngineHandle::kBlockFrames) {
  Handle engine = make_engine(block);
  auto load = session.load(engine).get();
  // The load's result is only EXPECTed, so a failed load still returns the engine and the calling
  // test carries on.
  EXPECT_TRUE(load) << load.error().description();
  return engine;
}

float peak(const std::vector<float>& samples) {
  float p = 0.0f;
  for (float s : samples) p = std::max(p, std::fabs(s));
  return p;
}

// The engine's output for `seconds`, left channel.
std::vector<float> rendered(TonvelEngineHandle& engine, double seconds) {
  // The frame count is seconds times rate, truncated; 0.5 s at 48000 Hz is 24000 frames. Only the
  // left buffer is kept.
  return engine.render_offline(static_cast<std::int64_t>(seconds * engine.sample_rate())).first;
}

TEST(EngineHandle, AFreshEngine) {
  Handle engine = make_engine();
  EXPECT_EQ(engine->sample_rate(), 48000.0);
  EXPECT_EQ(engine->max_block_frames(), 4096u);
  EXPECT_EQ(engine->state(), TransportState::stopped);
  EXPECT_EQ(engine->position(), 0.0);
  EXPECT_EQ(engine->tap_frames(), 0u);
  EXPECT_EQ(engine->statistics(), EngineStatistics{});
  // No program: the master alone.
  EXPECT_EQ(engine->meters(), (std::vector<MeterReading>{{StripID::master(), 0, 0, 0, 0}}));
}

TEST(EngineHandle, LoadsTheSessionsProgram) {
  CompilerSession empty;
  Handle engine = make_engine();
  auto refused = empty.load(engine).get();
  ASSERT_FALSE(refused);
  // Both refusals are Library errors with their own texts: one for a session that never compiled,
  // one for a null engine.
  EXPECT_EQ(refused.error(), TonvelError::library("there is no compiled program to load"));
  auto no_engine = empty.load(nullptr).get();
  ASSERT_FALSE(no_engine);
  EXPECT_EQ(no_engine.error(), TonvelError::library("null pointer"));

  CompilerSession session;
  auto compile = session.compile("main.tonvel", testing::kSong).get();
  ASSERT_TRUE(compile && compile->ok && compile->timeline);
  auto load = session.load(engine).get();
  ASSERT_TRUE(load) << load.error().description();
  EXPECT_TRUE(load->ok);
  EXPECT_GT(load->nodes.value_or(0), 0);
  const std::vector<MeterReading> meters = engine->meters();
  // The test song yields two tracks and one bus. Meters list tracks first, then buses, then the
  // master last.
  ASSERT_EQ(meters.size(), 4u);
  EXPECT_EQ(meters[0].strip.kind, StripKind::track);
  EXPECT_EQ(meters[1].strip.kind, StripKind::track);
  EXPECT_EQ(meters[2].strip.kind, StripKind::bus);
  EXPECT_EQ(meters[3].strip, StripID::master());
  // The audio thread publishes the length once it takes the program.
  engine->render_offline(256);
  EXPECT_GT(engine->duration(), 2.9);
  // The published duration must match the compiled timeline's duration to within a microsecond.
  EXPECT_NEAR(engine->duration(), compile->timeline->duration_sec, 1e-6);
}

// A program of `tracks` tracks, `buses` buses and the master.
std::string with_strips(int tracks, int buses) {
  // Buses are declared before tracks. with_strips(1, 61) gives 63 strips once the master is
  // counted.
  std::string source = "composition \"many\" {\n";
  for (int i = 0; i < buses; ++i) source += fmt::format("    bus b{} {{ }}\n", i);
  for (int i = 0; i < tracks; ++i) {
    source += fmt::format("    instrument t{}: SynthLead {{\n        play C4 duration 1/4\n    }}\n", i);
  }
  return source + "}\n";
}

// The call counts show that read_meters first offers room for 64 strips and calls again only if
// the library reports more. One track, 61 buses and the master make 63 strips, which fit in one
// call; 5 + 64 + 1 = 70 strips need two.
TEST(EngineHandle, MetersTakeASecondCallOnlyForLargePrograms) {
  // The engine takes at most 64 buses.
  for (const auto& [tracks, buses] : {std::pair{1, 61}, std::pair{5, 64}}) {
    const int strips = tracks + buses + 1;
    auto session = compiled(with_strips(tracks, buses));
    Handle engine = loaded_engine(*session);
    int calls = 0;
    // The callback counts its calls and forwards to the library's meter function with the engine's
    // raw pointer.
    const auto meters = meters_detail::read_meters([&](TonvelMeter* records, std::size_t capacity) {
      ++calls;
      return tonvel_engine_meters(engine->pointer(), records, capacity);
    });
    EXPECT_EQ(calls, strips > 64 ? 2 : 1) << strips;
    ASSERT_EQ(meters.size(), static_cast<std::size_t>(strips));
    EXPECT_TRUE(std::all_of(meters.begin(), meters.begin() + tracks,
                            [](const MeterReading& m) { return m.strip.kind == StripKind::track; }));
    EXPECT_TRUE(std::all_of(meters.begin() + tracks, meters.end() - 1,
                            [](const MeterReading& m) { return m.strip.kind == StripKind::bus; }));
    EXPECT_EQ(meters.back().strip, StripID::master());
    EXPECT_EQ(engine->meters(), meters);
  }
}

TEST(MeterReading, StripCountChangingBetweenCalls) {
  // The strip count the library reports at each call; it fills the records
  // only when that count fits.
  struct Case {
    std::vector<std::size_t> counts;
    std::size_t readings;
  };
  const Case cases[] = {
      {{3}, 3},
      {{64}, 64},
      {{70, 70}, 70},
      {{70, 66}, 66},       // shrank: the smaller count
      {{70, 75, 75}, 75},   // grew once: one more call with the new count
      {{70, 75, 80}, 0},    // grew again: no readings this tick
  };
  for (const Case& c : cases) {
    std::size_t call = 0;
    const auto meters = meters_detail::read_meters([&](TonvelMeter* records, std::size_t capacity) {
      const std::size_t n = c.counts.at(call++);
      if (n <= capacity) {
        // Filled records are bus strips (kind 1) with peak_left 0.5, so any record kept without
        // being filled would fail the check below.
        for (std::size_t i = 0; i < n; ++i) records[i] = TonvelMeter{1, static_cast<std::uint32_t>(i), 0.5f, 0, 0, 0};
      }
      return n;
    });
    // A count within capacity takes one call. A count that grew past the first capacity takes a
    // second call, and one that grew again takes a third. After that third call read_meters gives
    // up and returns no readings.
    EXPECT_EQ(call, c.counts.size());
    ASSERT_EQ(meters.size(), c.readings) << c.counts.back();
    // Every reading is one the library filled: never an unfilled record.
    EXPECT_TRUE(std::all_of(meters.begin(), meters.end(), [](const MeterReading& m) {
      return m.strip.kind == StripKind::bus && m.peak_left == 0.5f;
    }));
  }
}

TEST(EngineHandle, TransportCommandsTakeEffectAtTheNextRender) {
  auto session = compiled();
  Handle engine = loaded_engine(*session);
  engine->play();
  EXPECT_EQ(engine->state(), TransportState::stopped);
  EXPECT_GT(peak(rendered(*engine, 0.5)), 0.0f);
  EXPECT_EQ(engine->state(), TransportState::playing);
  // Half a second rendered from 0 puts the playhead at 0.5 s.
  EXPECT_NEAR(engine->position(), 0.5, 0.01);

  // A paused transport still renders, but its position holds.
  engine->pause();
  rendered(*engine, 0.1);
  EXPECT_EQ(engine->state(), TransportState::paused);
  const double paused_at = engine->position();
  rendered(*engine, 0.1);
  EXPECT_EQ(engine->position(), paused_at);

  engine->seek(-3.0);
  rendered(*engine, 0.01);
  // A seek before the start lands at 0.0.
  EXPECT_EQ(engine->position(), 0.0);
  engine->seek(2.0);
  engine->play();
  rendered(*engine, 0.25);
  // A seek to 2.0 followed by 0.25 s of playing gives 2.25 s.
  EXPECT_NEAR(engine->position(), 2.25, 0.01);

  engine->stop();
  rendered(*engine, 0.01);
  EXPECT_EQ(engine->state(), TransportState::stopped);

  // A loop over the first half second keeps the playhead inside it.
  engine->set_loop(true, 0.0, 0.5);
  engine->seek(0.0);
  engine->play();
  // After 1.2 s of playing in a 0.5 s loop, the playhead has wrapped and is still inside the loop.
  rendered(*engine, 1.2);
  EXPECT_EQ(engine->state(), TransportState::playing);
  EXPECT_LT(engine->position(), 0.5);
  engine->set_loop(false, 0.0, 0.5);
  // With the loop off, another 0.6 s carries the playhead past 0.5 s.
  rendered(*engine, 0.6);
  EXPECT_GT(engine->position(), 0.5);
}

TEST(EngineHandle, PlayingDuringTheCountIn) {
  auto session = compiled();
  Handle engine = loaded_engine(*session);
  engine->set_metronome(true, -6.0f, 1);
  engine->play();
  rendered(*engine, 0.1);
  // With the metronome set, the transport reports playing after the first render even while the
  // count-in runs.
  EXPECT_EQ(engine->state(), TransportState::playing);
}

TEST(EngineHandle, MixerStripsAndMonitorGain) {
  auto session = compiled();
  Handle engine = loaded_engine(*session);
  engine->play();
  engine->set_mute(StripID::master(), true);
  // One render after each change lets the command take effect before the render that is measured.
  rendered(*engine, 0.1);
  EXPECT_EQ(peak(rendered(*engine, 0.1)), 0.0f);
  engine->set_mute(StripID::master(), false);
  rendered(*engine, 0.1);
  EXPECT_GT(peak(rendered(*engine, 0.1)), 0.0f);
  engine->set_monitor_gain(-120.0f);
  rendered(*engine, 0.1);
  // At -120 dB of monitor gain, the measured peak must be exactly zero, not just small.
  EXPECT_EQ(peak(rendered(*engine, 0.1)), 0.0f);
}

// Three engines load the same program. A -20 dB master gain must scale the peaks by 10^(-20/20) =
// 0.1, to within 1 % of the plain peak.
TEST(EngineHandle, StripGainAndPanReachTheirStrips) {
  auto session = compiled();
  Handle plain = loaded_engine(*session);
  Handle quiet = loaded_engine(*session);
  Handle panned = loaded_engine(*session);
  quiet->set_gain(StripID::master(), -20.0f);
  for (const MeterReading& m : panned->meters()) {
    // Only track strips are panned; buses and the master keep their pan.
    if (m.strip.kind == StripKind::track) panned->set_pan(m.strip, -1.0f);
  }
  for (const Handle& e : {plain, quiet, panned}) e->play();
  // Each render is 24000 frames, half a second at 48000 Hz.
  const auto [left, right] = plain->render_offline(24000);
  const auto [quiet_left, quiet_right] = quiet->render_offline(24000);
  const auto [panned_left, panned_right] = panned->render_offline(24000);
  ASSERT_GT(peak(left), 0.0f);
  EXPECT_NEAR(peak(quiet_left), peak(left) * 0.1f, peak(left) * 0.01f);
  EXPECT_NEAR(peak(quiet_right), peak(right) * 0.1f, peak(right) * 0.01f);
  // Tracks hard left: what is left on the right is the bus's reverb.
  EXPECT_LT(peak(panned_right), peak(panned_left) * 0.05f);
}

TEST(EngineHandle, LiveNotes) {
  auto session = compiled();
  Handle engine = loaded_engine(*session);
  const std::uint32_t track = engine->meters().front().strip.id;
  // A NaN pitch is refused with id 0. Pitches may be fractional, as 60.5 shows.
  EXPECT_EQ(engine->note_on(track, NAN, 0.8f), 0u);
  const std::uint64_t first = engine->note_on(track, 60.5f, 0.8f);
  EXPECT_EQ(first, kFirstLiveNote);
  // Stopped transport: what sounds is the live note.
  EXPECT_GT(peak(rendered(*engine, 0.2)), 0.0f);
  engine->note_off(track, first);
  // Ids are not reused after note_off: the next note gets the first id plus one.
  EXPECT_EQ(engine->note_on(track, 64.0f, 0.5f), kFirstLiveNote + 1);
  const float sounding = peak(rendered(*engine, 0.1));
  engine->all_notes_off();
  // A full second after all_notes_off lets the notes release. The peak measured afterwards must
  // fall below 1 % of the sounding peak.
  rendered(*engine, 1.0);
  // What is left is the bus's reverb dying away.
  EXPECT_LT(peak(rendered(*engine, 0.1)), sounding / 100.0f);
}

TEST(EngineHandle, TapReadsIntoTheCallersBuffers) {
  auto session = compiled();
  Handle engine = loaded_engine(*session);
  // The master tap collects frames while the transport plays. read_tap copies into the caller's
  // vectors without resizing or moving them.
  engine->set_tap(StripID::master());
  engine->play();
  rendered(*engine, 0.5);
  EXPECT_GT(engine->tap_frames(), 0u);
  struct Case {
    std::int64_t frames;
    std::size_t left;
    std::size_t right;
    std::int64_t read;
  };
  // read_tap returns the frames it copied. A request for 10000 into buffers of 4096 and 8192 gives
  // 4096, and a request for 100000 into 100000-long buffers gives 65536. Zero or negative requests
  // give 0.
  const Case cases[] = {
      {10000, 4096, 8192, 4096},
      {100000, 100000, 100000, 65536},
      {0, 16, 16, 0},
      {-4, 16, 16, 0},
  };
  for (const Case& c : cases) {
    std::vector<float> left(c.left, 7.0f);
    std::vector<float> right(c.right, 7.0f);
    const float* before = left.data();
    EXPECT_EQ(engine->read_tap(left, right, c.frames), c.read) << c.frames;
    EXPECT_EQ(left.data(), before);
    EXPECT_EQ(left.size(), c.left);
    if (c.read > 0) {
      // The last frame reported as read must differ from the 7.0 fill, which shows the copy
      // reached that far.
      EXPECT_NE(left[static_cast<std::size_t>(c.read) - 1], 7.0f);
    }
  }
}

TEST(EngineHandle, OfflineRenderInBlocks) {
  auto session = compiled();
  Handle engine = loaded_engine(*session);
  engine->play();
  auto [left, right] = engine->render_offline(10000);
  EXPECT_EQ(left.size(), 10000u);
  EXPECT_EQ(right.size(), 10000u);
  // 4096 + 4096 + 1808: three render calls.
  EXPECT_EQ(engine->statistics().callbacks, 3u);
  EXPECT_GT(peak(left), 0.0f);
  // Zero and negative lengths return empty buffers.
  for (const std::int64_t none : {0, -5}) {
    auto [l, r] = engine->render_offline(none);
    EXPECT_TRUE(l.empty() && r.empty());
  }
  engine->reset_statistics();
  // reset_statistics clears the callback count back to zero.
  EXPECT_EQ(engine->statistics().callbacks, 0u);
}

}  // namespace
}  // namespace tonvel_bridge
