// Playing through the null device: the whole path from the host to the
// library's engine, with the device's thread pulling audio at its pace
// (eight times real time here, to keep the test short); and finished audio
// played on the null device's output.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "live_engine.hpp"
#include "tonvel_bridge/audio_host.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_bridge/sound_output.hpp"

namespace tonvel_bridge {
namespace {

using testing::eventually;
using testing::ManualQueue;

NullAudioOutput::Device fast_device(double rate) {
  NullAudioOutput::Device device;
  device.sample_rate = rate;
  device.buffer_frames = 480;
  device.speed = 8.0;
  return device;
}

TEST(NullAudioOutput, PlaysASecondWithMetersAndStatisticsMoving) {
  auto session = testing::compiled();
  ManualQueue queue;
  AudioHost host(std::make_unique<NullAudioOutput>(fast_device(48000.0)), queue.poster());
  host.start();
  EXPECT_EQ(host.state(), testing::running(48000.0, "Null output"));
  const auto engine = host.engine();
  ASSERT_TRUE(session->load(engine).get());
  engine->set_tap(StripID::master());

  engine->play();
  // The engine publishes the position as it renders a chunk, ahead of the
  // frames the device has taken, and counts a callback only as it returns:
  // wait for the callbacks of the second too, not for the position alone.
  ASSERT_TRUE(eventually([&] {
    return engine->position() >= 1.0 && engine->statistics().callbacks > 100u;
  }));
  EXPECT_EQ(engine->state(), TransportState::playing);
  const EngineStatistics stats = engine->statistics();
  EXPECT_GT(stats.peak_voices, 0u);
  EXPECT_TRUE(std::isfinite(stats.lufs_momentary));
  EXPECT_TRUE(std::isfinite(stats.true_peak_db));
  const auto meters = engine->meters();
  ASSERT_EQ(meters.size(), 4u);
  EXPECT_GT(meters.back().peak_left, 0.0f);
  EXPECT_GT(meters.back().rms_left, 0.0f);
  EXPECT_GT(engine->tap_frames(), 40000u);

  // A live note over the playing program.
  const std::uint32_t track = meters.front().strip.id;
  EXPECT_EQ(engine->note_on(track, 67.0f, 0.9f), std::uint64_t{1} << 62);
  engine->note_off(track, std::uint64_t{1} << 62);

  engine->pause();
  ASSERT_TRUE(eventually([&] { return engine->state() == TransportState::paused; }));
  const double paused_at = engine->position();
  engine->seek(0.25);
  ASSERT_TRUE(eventually([&] { return engine->position() == 0.25; }));
  EXPECT_EQ(engine->state(), TransportState::paused);
  EXPECT_GE(paused_at, 1.0);

  engine->set_loop(true, 0.25, 0.5);
  engine->play();
  const std::uint64_t frames = engine->tap_frames();
  ASSERT_TRUE(eventually([&] { return engine->tap_frames() > frames + 48000; }));
  EXPECT_GE(engine->position(), 0.25);
  EXPECT_LT(engine->position(), 0.5);

  engine->stop();
  ASSERT_TRUE(eventually([&] { return engine->state() == TransportState::stopped; }));
  host.stop();
  EXPECT_EQ(host.state(), AudioHostState{AudioHostStopped{}});
  queue.run();
}

TEST(NullAudioOutput, ARateChangeRebuildsTheEngine) {
  auto session = testing::compiled();
  ManualQueue queue;
  auto output = std::make_unique<NullAudioOutput>(fast_device(48000.0));
  NullAudioOutput& device = *output;
  AudioHost host(std::move(output), queue.poster());
  // As the application does: a replaced engine gets the program again.
  std::vector<AudioHost::EngineHandle> replaced;
  host.set_on_engine_replaced([&](AudioHost::EngineHandle engine) {
    replaced.push_back(engine);
    ASSERT_TRUE(session->load(engine).get());
    engine->play();
  });
  std::vector<AudioHostState> states;
  host.set_on_state_change([&](AudioHostState state) { states.push_back(std::move(state)); });

  host.start();
  const auto first = host.engine();
  ASSERT_TRUE(session->load(first).get());
  first->play();
  ASSERT_TRUE(eventually([&] { return first->position() >= 0.5; }));

  device.set_sample_rate(44100.0);
  queue.run();
  const auto second = host.engine();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->sample_rate(), 44100.0);
  EXPECT_EQ(replaced, std::vector<AudioHost::EngineHandle>{second});
  EXPECT_EQ(states, (std::vector<AudioHostState>{testing::running(48000.0, "Null output"),
                                                 testing::running(44100.0, "Null output")}));
  // The new engine carries on from where the old one was.
  const double carried = first->position();
  ASSERT_TRUE(eventually([&] { return second->position() > carried + 0.25; }));
  EXPECT_EQ(second->state(), TransportState::playing);
  // The old one no longer reaches the device.
  const std::uint64_t old_callbacks = first->statistics().callbacks;
  ASSERT_TRUE(eventually([&] { return second->position() > carried + 0.5; }));
  EXPECT_GT(old_callbacks, 0u);
  EXPECT_EQ(first->statistics().callbacks, old_callbacks);
}

// Fills every block with a level and has nothing more after `blocks`.
class CountedSound final : public SoundRenderer {
 public:
  explicit CountedSound(int blocks) : blocks_(blocks) {}
  bool render(float* left, float* right, std::size_t frames) noexcept override {
    for (std::size_t i = 0; i < frames; ++i) left[i] = right[i] = 0.25f;
    return calls_.fetch_add(1) + 1 < blocks_;
  }
  int calls() const { return calls_.load(); }

 private:
  const int blocks_;
  std::atomic<int> calls_{0};
};

// Without sound hardware a player still runs: the stream pulls its renderer
// until the renderer has no more, and plays again once started again.
TEST(NullSoundOutput, AStreamPullsItsSoundToTheEndAndAgain) {
  NullSoundOutput output;
  CountedSound sound(3);
  EXPECT_FALSE(output.open(0.0, sound));
  // A fast rate keeps the test short: the pace is one buffer per
  // kBufferFrames / rate seconds.
  auto stream = output.open(512000.0, sound);
  ASSERT_TRUE(stream);
  EXPECT_EQ(sound.calls(), 0);
  ASSERT_TRUE((*stream)->start());
  ASSERT_TRUE(eventually([&] { return sound.calls() == 3; }));
  (*stream)->stop();
  EXPECT_EQ(sound.calls(), 3);
  ASSERT_TRUE((*stream)->start());
  ASSERT_TRUE(eventually([&] { return sound.calls() == 4; }));
  (*stream)->stop();
}

}  // namespace
}  // namespace tonvel_bridge
