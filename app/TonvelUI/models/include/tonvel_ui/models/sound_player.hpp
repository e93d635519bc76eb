#pragma once
// Plays one finished piece of audio (a decoded render) once through, at a
// linear volume, on a stream of its own at the audio's rate. The samples are
// copied in when the player is made; the device's thread reads them through
// an atomic position, with no lock and no allocation, so the main thread can
// ask how far it has got at any time.

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "tonvel_bridge/decoded_audio.hpp"
#include "tonvel_bridge/sound_output.hpp"

namespace tonvel_ui::models {

// Deinterleaved samples at a rate: one or two channels of equal length (a
// mono sound plays on both sides).
struct SoundBuffer {
  std::vector<float> left;
  std::vector<float> right;
  double sample_rate = 0;

  // The first two channels of decoded audio (the first on both sides when it
  // has only one).
  static SoundBuffer of(const tonvel_bridge::DecodedAudio& audio);
};

class SoundPlayer final : private tonvel_bridge::SoundRenderer {
 public:
  // Fails when the output has no device or cannot play at the buffer's rate,
  // or when the rate is not positive.
  [[nodiscard]] static std::expected<std::unique_ptr<SoundPlayer>, std::string> create(
      tonvel_bridge::SoundOutput& output, SoundBuffer buffer);
  // The one way every player of the application plays: a player of `buffer`
  // on `output` (the audio port's: the device, or the null output where
  // there is none) at `gain_db` (the monitor level as it is now), started.
  // The reason, for the user, when it cannot play.
  [[nodiscard]] static std::expected<std::unique_ptr<SoundPlayer>, std::string> start(
      tonvel_bridge::SoundOutput& output, SoundBuffer buffer, double gain_db);

  ~SoundPlayer() override;
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // A linear gain, applied from the next block on.
  void set_volume(float volume) { volume_.store(volume, std::memory_order_relaxed); }
  float volume() const { return volume_.load(std::memory_order_relaxed); }

  // Plays from the current position, or from the start once the end was
  // reached; the stream's reason when it does not start.
  [[nodiscard]] std::expected<void, std::string> play();
  // Stops where it is; play() goes on from there.
  void stop();
  bool is_playing() const { return playing_.load(std::memory_order_acquire); }

  // Seconds played and the sound's length.
  double current_time() const;
  double duration() const;

 private:
  explicit SoundPlayer(SoundBuffer buffer);
  bool render(float* left, float* right, std::size_t frames) noexcept override;

  SoundBuffer buffer_;
  std::int64_t frames_ = 0;
  std::atomic<std::int64_t> position_{0};
  std::atomic<float> volume_{1.0f};
  std::atomic<bool> playing_{false};
  // Last: destroyed (and so stopped) before the buffer it reads.
  std::unique_ptr<tonvel_bridge::SoundStream> stream_;
};

}  // namespace tonvel_ui::models
