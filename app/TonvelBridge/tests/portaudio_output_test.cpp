// The sound device through PortAudio. Where the machine has one (a desk),
// the host plays on it; where it has none (CI, this build machine), the
// start fails with the sentence the user sees, and the automatic choice
// falls back to the null device.

#include <gtest/gtest.h>

#include "live_engine.hpp"
#include "tonvel_bridge/audio_backend.hpp"
#include "tonvel_bridge/audio_host.hpp"
#include "tonvel_bridge/null_audio_output.hpp"
#include "tonvel_bridge/portaudio_output.hpp"
#include "tonvel_bridge/sound_output.hpp"

namespace tonvel_bridge {
namespace {

bool machine_has_output_device() {
  PortAudioOutput probe;
  const DeviceFormat format = probe.make_graph()->output_format();
  return format.sample_rate > 0.0 && format.channels > 0;
}

TEST(PortAudioOutput, OpensTheDefaultDeviceOrSaysWhyNot) {
  const bool has_device = machine_has_output_device();
  testing::ManualQueue queue;
  AudioHost host(std::make_unique<PortAudioOutput>(), queue.poster());
  host.start();
  const AudioHostState state = host.state();
  if (const auto* running = std::get_if<AudioHostRunning>(&state)) {
    EXPECT_TRUE(has_device);
    EXPECT_GT(running->sample_rate, 0.0);
    EXPECT_FALSE(running->device.empty());
    EXPECT_EQ(host.engine()->sample_rate(), running->sample_rate);
    EXPECT_TRUE(testing::eventually([&] { return host.engine()->statistics().callbacks > 0; }));
  } else {
    const auto* failed = std::get_if<AudioHostFailed>(&state);
    ASSERT_NE(failed, nullptr);
    if (!has_device) {
      EXPECT_EQ(failed->message, "No audio output device is available.");
    } else {
      // A device that cannot take the stream names the reason.
      const std::string could_not_start = AudioHost::kCouldNotStart;
      EXPECT_TRUE(failed->message == AudioHost::kFormatNotSupported ||
                  (failed->message.starts_with(could_not_start) && failed->message.size() > could_not_start.size()))
          << failed->message;
    }
  }
  host.stop();
  EXPECT_EQ(host.state(), AudioHostState{AudioHostStopped{}});
  queue.run();
}

TEST(AudioBackend, AutomaticFallsBackToTheNullDevice) {
  const bool has_device = machine_has_output_device();
  const ChosenAudioOutput automatic = make_audio_output(AudioBackend::automatic);
  ASSERT_NE(automatic.output, nullptr);
  // The output of finished audio falls back with the engine's.
  if (has_device) {
    EXPECT_NE(dynamic_cast<PortAudioOutput*>(automatic.output.get()), nullptr);
    EXPECT_NE(dynamic_cast<PortAudioSoundOutput*>(automatic.sound.get()), nullptr);
    EXPECT_FALSE(automatic.fallback_reason);
  } else {
    EXPECT_NE(dynamic_cast<NullAudioOutput*>(automatic.output.get()), nullptr);
    EXPECT_NE(dynamic_cast<NullSoundOutput*>(automatic.sound.get()), nullptr);
    ASSERT_TRUE(automatic.fallback_reason);
    EXPECT_FALSE(automatic.fallback_reason->empty());
  }
  const ChosenAudioOutput null = make_audio_output(AudioBackend::null);
  EXPECT_NE(dynamic_cast<NullAudioOutput*>(null.output.get()), nullptr);
  EXPECT_NE(dynamic_cast<NullSoundOutput*>(null.sound.get()), nullptr);
  const ChosenAudioOutput portaudio = make_audio_output(AudioBackend::portaudio);
  EXPECT_NE(dynamic_cast<PortAudioOutput*>(portaudio.output.get()), nullptr);
  EXPECT_NE(dynamic_cast<PortAudioSoundOutput*>(portaudio.sound.get()), nullptr);
}

}  // namespace
}  // namespace tonvel_bridge
