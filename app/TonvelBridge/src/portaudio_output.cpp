#include "tonvel_bridge/portaudio_output.hpp"

#include <portaudio.h>

#include "portaudio_error.hpp"

namespace tonvel_bridge {

namespace {

// The device's render thread: PortAudio hands non-interleaved output as
// one buffer per channel.
int render_callback(const void* /*input*/, void* output, unsigned long frames,
                    const PaStreamCallbackTimeInfo* /*time*/, PaStreamCallbackFlags /*flags*/, void* user) {
  const auto* context = static_cast<const RenderContext*>(user);
  render_block(*context, static_cast<float* const*>(output), 2, frames);
  return paContinue;
}

class PortAudioGraph final : public OutputGraph {
 public:
  explicit PortAudioGraph(bool initialised) {
    if (!initialised) return;
    device_ = Pa_GetDefaultOutputDevice();
    if (device_ != paNoDevice) info_ = Pa_GetDeviceInfo(device_);
  }

  ~PortAudioGraph() override { stop(); }

  DeviceFormat output_format() const override {
    if (info_ == nullptr || info_->maxOutputChannels <= 0) return {};
    return {info_->defaultSampleRate, static_cast<std::uint32_t>(info_->maxOutputChannels)};
  }

  bool supports_stereo_float(double sample_rate) const override {
    if (info_ == nullptr) return false;
    const PaStreamParameters parameters = stream_parameters();
    return Pa_IsFormatSupported(nullptr, &parameters, sample_rate) == paFormatIsSupported;
  }

  std::expected<void, std::string> start(double sample_rate, RenderContext context) override {
    stop();
    if (info_ == nullptr) return std::unexpected(portaudio_error_text(paInvalidDevice));
    // The callback reads the context from here; the graph outlives the
    // stream.
    context_ = context;
    const PaStreamParameters parameters = stream_parameters();
    PaStream* stream = nullptr;
    PaError error = Pa_OpenStream(&stream, nullptr, &parameters, sample_rate, paFramesPerBufferUnspecified, paNoFlag,
                                  render_callback, &context_);
    if (error != paNoError) return std::unexpected(portaudio_error_text(error));
    error = Pa_StartStream(stream);
    if (error != paNoError) {
      std::string text = portaudio_error_text(error);
      Pa_CloseStream(stream);
      return std::unexpected(std::move(text));
    }
    stream_ = stream;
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
  PaStreamParameters stream_parameters() const {
    PaStreamParameters p{};
    p.device = device_;
    p.channelCount = 2;
    p.sampleFormat = paFloat32 | paNonInterleaved;
    p.suggestedLatency = info_->defaultLowOutputLatency;
    p.hostApiSpecificStreamInfo = nullptr;
    return p;
  }

  PaDeviceIndex device_ = paNoDevice;
  const PaDeviceInfo* info_ = nullptr;
  RenderContext context_;
  PaStream* stream_ = nullptr;
};

}  // namespace

PortAudioOutput::PortAudioOutput() {
  if (const PaError error = Pa_Initialize(); error != paNoError) initialisation_error_ = portaudio_error_text(error);
}

PortAudioOutput::~PortAudioOutput() {
  if (!initialisation_error_) Pa_Terminate();
}

std::unique_ptr<OutputGraph> PortAudioOutput::make_graph() {
  return std::make_unique<PortAudioGraph>(!initialisation_error_);
}

}  // namespace tonvel_bridge
