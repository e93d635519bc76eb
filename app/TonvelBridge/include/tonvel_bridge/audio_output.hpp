#pragma once
// The platform's audio output as the audio host sees it. A backend makes one
// OutputGraph per start of the host; the graph reads the default device's
// format, builds and starts one stereo, non-interleaved 32-bit float stream
// at the device's rate whose render thread calls render_block, tells of
// device or format changes, and stops. Backends: PortAudio, and a null
// device for machines without sound hardware.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "tonvel_bridge/render_context.hpp"

namespace tonvel_bridge {

struct DeviceFormat {
  // Hz; 0 when there is no device.
  double sample_rate = 0.0;
  std::uint32_t channels = 0;
};

class OutputGraph {
 public:
  virtual ~OutputGraph() = default;

  // The default output device's format, read when the graph was made.
  virtual DeviceFormat output_format() const = 0;
  // Whether a stream of two non-interleaved float channels can be made at
  // `sample_rate`.
  virtual bool supports_stereo_float(double sample_rate) const = 0;
  // Builds that stream, rendering through render_block with `context`, and
  // starts it; a failure is the platform's description of the error.
  [[nodiscard]] virtual std::expected<void, std::string> start(double sample_rate, RenderContext context) = 0;
  // Stops the stream. Once this returns the render block neither runs nor
  // will run again. Harmless when nothing was started.
  virtual void stop() = 0;
  // `changed` runs, on any thread, when the device or its format changes;
  // an empty function removes it.
  virtual void observe_configuration(std::function<void()> changed) = 0;
  // The default output device's name; empty when it cannot be read.
  virtual std::string device_name() const = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual std::unique_ptr<OutputGraph> make_graph() = 0;
};

}  // namespace tonvel_bridge
