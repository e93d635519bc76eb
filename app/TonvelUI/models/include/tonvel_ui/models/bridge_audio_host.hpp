#pragma once
// The bridge's audio host and engine handle behind the audio service's
// interfaces: every engine call goes to the host's current engine, read
// anew each time, and the host's notices reach the main thread through the
// Qt event loop. It keeps the output of finished audio that was chosen with
// the engine's.

#include <memory>

#include "tonvel_bridge/audio_backend.hpp"
#include "tonvel_bridge/audio_host.hpp"
#include "tonvel_bridge/sound_output.hpp"
#include "tonvel_ui/models/audio_service.hpp"

namespace tonvel_ui::models {

class BridgeAudioHost final : public AudioHostPort {
 public:
  // The backend's two outputs, as make_audio_output chose them.
  explicit BridgeAudioHost(tonvel_bridge::ChosenAudioOutput chosen);
  // The engine's output alone: finished audio plays on the null output.
  explicit BridgeAudioHost(std::unique_ptr<tonvel_bridge::AudioOutput> output);
  ~BridgeAudioHost() override;

  EngineHandle& engine() override { return *engine_; }
  void start() override { host_.start(); }
  void set_handlers(std::function<void(HostState)> state_changed, std::function<void()> engine_replaced) override;
  std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine_handle() override { return host_.engine(); }
  tonvel_bridge::SoundOutput& sound_output() override { return *sound_; }

  tonvel_bridge::AudioHost& host() { return host_; }

 private:
  tonvel_bridge::AudioHost host_;
  std::unique_ptr<EngineHandle> engine_;
  std::unique_ptr<tonvel_bridge::SoundOutput> sound_;
};

}  // namespace tonvel_ui::models
