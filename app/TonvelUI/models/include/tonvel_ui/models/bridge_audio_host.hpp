#pragma once
// The bridge's audio host and engine handle behind the audio service's
// interfaces: every engine call goes to the host's current engine, read
// anew each time, and the host's notices reach the main thread through the
// Qt event loop.

#include <memory>

#include "tonvel_bridge/audio_host.hpp"
#include "tonvel_ui/models/audio_service.hpp"

namespace tonvel_ui::models {

class BridgeAudioHost final : public AudioHostPort {
 public:
  explicit BridgeAudioHost(std::unique_ptr<tonvel_bridge::AudioOutput> output);
  ~BridgeAudioHost() override;

  EngineHandle& engine() override { return *engine_; }
  void start() override { host_.start(); }
  void set_handlers(std::function<void(HostState)> state_changed, std::function<void()> engine_replaced) override;
  std::shared_ptr<tonvel_bridge::TonvelEngineHandle> engine_handle() override { return host_.engine(); }

  tonvel_bridge::AudioHost& host() { return host_; }

 private:
  tonvel_bridge::AudioHost host_;
  std::unique_ptr<EngineHandle> engine_;
};

}  // namespace tonvel_ui::models
