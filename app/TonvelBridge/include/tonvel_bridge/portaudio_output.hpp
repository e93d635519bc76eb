#pragma once
// The sound device through PortAudio: its default output device, one
// stereo non-interleaved float stream at the device's default rate. PortAudio
// is initialised for as long as the backend or one of its graphs lives. It
// has no notice of device changes, so its graphs never report one.

#include <memory>
#include <optional>
#include <string>

#include "tonvel_bridge/audio_output.hpp"

namespace tonvel_bridge {

class PortAudioDevice;

class PortAudioOutput final : public AudioOutput {
 public:
  PortAudioOutput();
  ~PortAudioOutput() override;
  PortAudioOutput(const PortAudioOutput&) = delete;
  PortAudioOutput& operator=(const PortAudioOutput&) = delete;

  // PortAudio's description of why it could not be initialised; the graphs
  // of such a backend find no device.
  const std::optional<std::string>& initialisation_error() const;

  std::unique_ptr<OutputGraph> make_graph() override;

 private:
  std::shared_ptr<PortAudioDevice> device_;
};

}  // namespace tonvel_bridge
