#pragma once
// An output device without hardware: a thread that asks the engine for one
// buffer after another at the pace a device of the given rate would, and
// drops the audio. It lets the application play (transport, meters,
// statistics) on machines with no sound device, and lets tests drive the
// audio host end to end. Changing its rate acts like a device whose format
// changed: the graphs observing it are told.

#include <cstdint>
#include <memory>
#include <string>

#include "tonvel_bridge/audio_output.hpp"

namespace tonvel_bridge {

namespace null_output_detail {
struct DeviceState;
}  // namespace null_output_detail

class NullAudioOutput final : public AudioOutput {
 public:
  struct Device {
    double sample_rate = 48000.0;
    std::uint32_t channels = 2;
    // Frames asked for per buffer, as a device's buffer size.
    std::uint32_t buffer_frames = 512;
    // How many times faster than real time the buffers are consumed; 1 is
    // the pace of a real device.
    double speed = 1.0;
    std::string name = "Null output";
  };

  // A stereo device at 48,000 Hz, at real-time pace.
  NullAudioOutput();
  explicit NullAudioOutput(Device device);
  ~NullAudioOutput() override;

  std::unique_ptr<OutputGraph> make_graph() override;

  // Switches the device to `sample_rate` and tells the observing graphs.
  void set_sample_rate(double sample_rate);

 private:
  // Shared with the graphs, which may outlive the backend.
  std::shared_ptr<null_output_detail::DeviceState> device_;
};

}  // namespace tonvel_bridge
