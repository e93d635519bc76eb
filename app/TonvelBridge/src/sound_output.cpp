#include "tonvel_bridge/sound_output.hpp"

#include <portaudio.h>

#include <array>
#include <chrono>
#include <cmath>

#include "paced_thread.hpp"
#include "portaudio_device.hpp"

namespace tonvel_bridge {

namespace {

// The device's thread: PortAudio hands non-interleaved output as one buffer
// per channel.
int sound_callback(const void* /*input*/, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* /*time*/,
                   PaStreamCallbackFlags /*flags*/, void* user) {
  auto* renderer = static_cast<SoundRenderer*>(user);
  auto* const* channels = static_cast<float* const*>(output);
  return renderer->render(channels[0], channels[1], frames) ? paContinue : paComplete;
}

// One stream, with PortAudio initialised for as long as it lives.
class PortAudioSoundStream final : public SoundStream {
 public:
  PortAudioSoundStream() = default;
  PortAudioSoundStream(const PortAudioSoundStream&) = delete;
  PortAudioSoundStream& operator=(const PortAudioSoundStream&) = delete;

  ~PortAudioSoundStream() override {
    if (stream_ == nullptr) return;
    stop();
    Pa_CloseStream(stream_);
  }

  std::expected<void, std::string> open(double sample_rate, SoundRenderer& renderer) {
    if (const auto& error = device_.initialisation_error()) return std::unexpected(*error);
    if (device_.default_output() == nullptr) return std::unexpected("No sound output device was found.");
    auto stream = device_.open_stereo(sample_rate, PortAudioDevice::Latency::high, sound_callback, &renderer);
    if (!stream) return std::unexpected(std::move(stream.error()));
    stream_ = *stream;
    return {};
  }

  std::expected<void, std::string> start() override {
    stop();
    if (const PaError error = Pa_StartStream(stream_); error != paNoError) {
      return std::unexpected(portaudio_error_text(error));
    }
    return {};
  }

  void stop() override {
    // A stream whose renderer ran out has finished but is not stopped yet;
    // Pa_StopStream returns once the callback is done for good.
    if (Pa_IsStreamStopped(stream_) == 0) Pa_StopStream(stream_);
  }

 private:
  PortAudioDevice device_;
  PaStream* stream_ = nullptr;
};

// A stream of the null device: its thread renders into buffers of its own.
class NullSoundStream final : public SoundStream {
 public:
  NullSoundStream(double sample_rate, SoundRenderer& renderer)
      : period_(static_cast<double>(NullSoundOutput::kBufferFrames) / sample_rate), renderer_(renderer) {}
  NullSoundStream(const NullSoundStream&) = delete;
  NullSoundStream& operator=(const NullSoundStream&) = delete;
  ~NullSoundStream() override { stop(); }

  std::expected<void, std::string> start() override {
    return thread_.start(period_, [this] {
      return renderer_.render(left_.data(), right_.data(), NullSoundOutput::kBufferFrames);
    });
  }

  void stop() override { thread_.stop(); }

 private:
  const std::chrono::duration<double> period_;
  SoundRenderer& renderer_;
  std::array<float, NullSoundOutput::kBufferFrames> left_{};
  std::array<float, NullSoundOutput::kBufferFrames> right_{};
  // Last: stopped before the buffers it renders into go.
  PacedThread thread_;
};

}  // namespace

std::expected<std::unique_ptr<SoundStream>, std::string> NullSoundOutput::open(double sample_rate,
                                                                               SoundRenderer& renderer) {
  if (!std::isfinite(sample_rate) || !(sample_rate > 0)) return std::unexpected("The sound has no sample rate.");
  return std::make_unique<NullSoundStream>(sample_rate, renderer);
}

std::expected<std::unique_ptr<SoundStream>, std::string> PortAudioSoundOutput::open(double sample_rate,
                                                                                    SoundRenderer& renderer) {
  auto stream = std::make_unique<PortAudioSoundStream>();
  if (auto opened = stream->open(sample_rate, renderer); !opened) return std::unexpected(std::move(opened.error()));
  return stream;
}

}  // namespace tonvel_bridge
