#include "tonvel_bridge/portaudio_output.hpp"

#include <portaudio.h>

#include "portaudio_device.hpp"

namespace tonvel_bridge {

namespace {

// The device's render thread: PortAudio hands non-interleaved output as
// one buffer per channel.
int render_callback(const void* /*input*/, void* output, unsigned long frames,
                    const PaStreamCallbackTimeInfo* /*time*/, PaStreamCallbackFlags /*flags*/, void* user) {
  const auto* context = static_cast<const RenderContext*>(user);
  // The stream is opened with two non-interleaved channels, so PortAudio
  // always hands both buffers and nothing is left unrendered.
  (void)render_block(*context, static_cast<float* const*>(output), 2, frames);
  return paContinue;
}

class PortAudioGraph final : public OutputGraph {
 public:
  explicit PortAudioGraph(std::shared_ptr<const PortAudioDevice> device)
      : device_(std::move(device)), info_(device_->default_output()) {}

  ~PortAudioGraph() override { stop(); }

  DeviceFormat output_format() const override {
    if (info_ == nullptr || info_->maxOutputChannels <= 0) return {};
    return {info_->defaultSampleRate, static_cast<std::uint32_t>(info_->maxOutputChannels)};
  }

  bool supports_stereo_float(double sample_rate) const override {
    return info_ != nullptr && device_->supports_stereo_float(sample_rate, PortAudioDevice::Latency::low);
  }

  std::expected<void, std::string> start(double sample_rate, RenderContext context) override {
    stop();
    if (info_ == nullptr) return std::unexpected(portaudio_error_text(paInvalidDevice));
    // The callback reads the context from here; the graph outlives the
    // stream.
    context_ = context;
    auto stream = device_->open_stereo(sample_rate, PortAudioDevice::Latency::low, render_callback, &context_);
    if (!stream) return std::unexpected(std::move(stream.error()));
    if (const PaError error = Pa_StartStream(*stream); error != paNoError) {
      std::string text = portaudio_error_text(error);
      Pa_CloseStream(*stream);
      return std::unexpected(std::move(text));
    }
    stream_ = *stream;
    return {};
  }

  void stop() override {
    if (stream_ == nullptr) return;
    // Pa_StopStream returns once the callback has finished for good.
    Pa_StopStream(stream_);
    Pa_CloseStream(stream_);
    stream_ = nullptr;
  }

  void observe_configuration(std::function<void()> /*changed*/) override {}

  std::string device_name() const override {
    return info_ != nullptr && info_->name != nullptr ? std::string(info_->name) : std::string();
  }

 private:
  // Keeps PortAudio initialised for as long as the graph's stream may run.
  std::shared_ptr<const PortAudioDevice> device_;
  const PaDeviceInfo* info_;
  RenderContext context_;
  PaStream* stream_ = nullptr;
};

}  // namespace

PortAudioOutput::PortAudioOutput() : device_(std::make_shared<PortAudioDevice>()) {}

PortAudioOutput::~PortAudioOutput() = default;

const std::optional<std::string>& PortAudioOutput::initialisation_error() const {
  return device_->initialisation_error();
}

std::unique_ptr<OutputGraph> PortAudioOutput::make_graph() { return std::make_unique<PortAudioGraph>(device_); }

}  // namespace tonvel_bridge
