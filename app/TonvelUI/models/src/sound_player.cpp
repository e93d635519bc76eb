/*
 * Plays a decoded sound held in memory through a stream opened on a SoundOutput. SoundBuffer::of
 * copies the samples out of the decoder, create checks the sample rate and opens the stream with
 * the player as its renderer, and start also sets a gain given in decibels and begins playback.
 * render runs on the device thread: it copies samples from position_, scaled by volume_, pads the
 * rest of the block with silence and clears playing_ at the end. The UI thread reads position_ for
 * current_time and changes playing_ through play and stop, and these atomics are the state the two
 * threads share.
 */
#include "tonvel_ui/models/sound_player.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tonvel_ui::models {

SoundBuffer SoundBuffer::of(const tonvel_bridge::DecodedAudio& audio) {
  SoundBuffer buffer;
  buffer.sample_rate = audio.sample_rate();
  buffer.left = audio.samples(0, 0, audio.frames());
  // A mono sound keeps one channel and plays it on both sides.
  if (audio.channels() >= 2) buffer.right = audio.samples(1, 0, audio.frames());
  return buffer;
}

SoundPlayer::SoundPlayer(SoundBuffer buffer) : buffer_(std::move(buffer)) {
  // With two channels the shorter one bounds playback, so render never reads past the end of
  // either.
  const std::size_t frames =
      buffer_.right.empty() ? buffer_.left.size() : std::min(buffer_.left.size(), buffer_.right.size());
  frames_ = static_cast<std::int64_t>(frames);
}

std::expected<std::unique_ptr<SoundPlayer>, std::string> SoundPlayer::create(tonvel_bridge::SoundOutput& output,
                                                                             SoundBuffer buffer) {
  // !(rate > 0) also rejects NaN; zero, negative and infinite rates are refused as well.
  if (!std::isfinite(buffer.sample_rate) || !(buffer.sample_rate > 0)) {
    return std::unexpected("The sound has no sample rate.");
  }
  std::unique_ptr<SoundPlayer> player(new SoundPlayer(std::move(buffer)));
  // The stream is given a reference to *player, and the unique_ptr keeps that object at one
  // address for the stream's life.
  auto stream = output.open(player->buffer_.sample_rate, *player);
  if (!stream) return std::unexpected(std::move(stream.error()));
  player->stream_ = std::move(*stream);
  return player;
}

std::expected<std::unique_ptr<SoundPlayer>, std::string> SoundPlayer::start(tonvel_bridge::SoundOutput& output,
                                                                            SoundBuffer buffer, double gain_db) {
  auto player = create(output, std::move(buffer));
  if (!player) return player;
  (*player)->set_volume(static_cast<float>(std::pow(10.0, gain_db / 20.0)));
  if (auto played = (*player)->play(); !played) return std::unexpected(std::move(played.error()));
  return player;
}

SoundPlayer::~SoundPlayer() {
  // The stream is stopped before the buffer goes away, so render is not left reading freed
  // samples.
  if (stream_) stream_->stop();
}

std::expected<void, std::string> SoundPlayer::play() {
  if (is_playing()) return {};
  // A stream that ran to the end is finished, not stopped: stopping it first
  // lets it start again, and guarantees the device thread is done with the
  // position before it is reset.
  stream_->stop();
  // Only a finished sound rewinds; a stopped one resumes from where it stopped.
  if (position_.load(std::memory_order_relaxed) >= frames_) position_.store(0, std::memory_order_relaxed);
  // Set before start so that the first render call already plays.
  playing_.store(true, std::memory_order_release);
  if (auto started = stream_->start(); !started) {
    playing_.store(false, std::memory_order_release);
    return started;
  }
  return {};
}

void SoundPlayer::stop() {
  stream_->stop();
  playing_.store(false, std::memory_order_release);
}

double SoundPlayer::current_time() const {
  // Frames over rate: position 22050 at 44100 Hz gives 0.5 seconds.
  return static_cast<double>(position_.load(std::memory_order_acquire)) / buffer_.sample_rate;
}

double SoundPlayer::duration() const { return static_cast<double>(frames_) / buffer_.sample_rate; }

bool SoundPlayer::render(float* left, float* right, std::size_t frames) noexcept {
  std::size_t played = 0;
  bool more = false;
  if (playing_.load(std::memory_order_acquire)) {
    const std::int64_t position = position_.load(std::memory_order_relaxed);
    const float volume = volume_.load(std::memory_order_relaxed);
    // Example: frames_ 1000, position 900 and a block of 256 give played 100; the remaining 156
    // frames are zeroed and more is false.
    played = static_cast<std::size_t>(std::clamp<std::int64_t>(frames_ - position, 0, static_cast<std::int64_t>(frames)));
    const float* from_left = buffer_.left.data() + position;
    // A mono sound reads the left samples for both sides.
    const float* from_right = buffer_.right.empty() ? from_left : buffer_.right.data() + position;
    for (std::size_t i = 0; i < played; ++i) {
      left[i] = from_left[i] * volume;
      right[i] = from_right[i] * volume;
    }
    const std::int64_t reached = position + static_cast<std::int64_t>(played);
    position_.store(reached, std::memory_order_release);
    more = reached < frames_;
    // Reaching the end clears playing_, so the next play rewinds to the start.
    if (!more) playing_.store(false, std::memory_order_release);
  }
  // The unplayed tail is silence, and so is the whole block while not playing.
  std::memset(left + played, 0, (frames - played) * sizeof(float));
  std::memset(right + played, 0, (frames - played) * sizeof(float));
  return more;
}

}  // namespace tonvel_ui::models
