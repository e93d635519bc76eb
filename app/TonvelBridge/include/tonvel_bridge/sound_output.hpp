#pragma once
// A plain stereo output stream for playing finished audio (a rendered
// example, a composed piece), apart from the engine's own output: the
// device's thread pulls blocks from a SoundRenderer. Backends: PortAudio,
// and a null device for machines without sound hardware, which plays
// silently as the engine's null output does.

#include <cstddef>
#include <expected>
#include <memory>
#include <string>

namespace tonvel_bridge {

// Called on the device's thread, which must not wait: it never allocates,
// locks or throws.
class SoundRenderer {
 public:
  virtual ~SoundRenderer() = default;
  // Fills `frames` frames of both channels; false once there is nothing
  // more to play (the stream then finishes on its own).
  virtual bool render(float* left, float* right, std::size_t frames) noexcept = 0;
};

class SoundStream {
 public:
  virtual ~SoundStream() = default;
  // Starts (or restarts) pulling from the renderer; a failure is the
  // platform's description.
  [[nodiscard]] virtual std::expected<void, std::string> start() = 0;
  // Once this returns the renderer is not called again until the next
  // start. Harmless when stopped.
  virtual void stop() = 0;
};

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // A stopped stream at `sample_rate` pulling from `renderer`, which must
  // outlive it.
  [[nodiscard]] virtual std::expected<std::unique_ptr<SoundStream>, std::string> open(double sample_rate,
                                                                                      SoundRenderer& renderer) = 0;
};

// No device: a stream's thread pulls one buffer after another at the pace
// a device of the stream's rate would and drops the audio, so a player
// runs to its end in real time without sound hardware.
class NullSoundOutput final : public SoundOutput {
 public:
  // Frames asked for per buffer, as a device's buffer size.
  static constexpr std::size_t kBufferFrames = 512;

  // Fails only for a rate that is not positive.
  [[nodiscard]] std::expected<std::unique_ptr<SoundStream>, std::string> open(double sample_rate,
                                                                              SoundRenderer& renderer) override;
};

// The default output device through PortAudio, at the stream's own rate.
class PortAudioSoundOutput final : public SoundOutput {
 public:
  [[nodiscard]] std::expected<std::unique_ptr<SoundStream>, std::string> open(double sample_rate,
                                                                              SoundRenderer& renderer) override;
};

}  // namespace tonvel_bridge
