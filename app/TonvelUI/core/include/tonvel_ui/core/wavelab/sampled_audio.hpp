#pragma once
// What the wave lab reads of a whole decoded signal (a preview render, a stem
// or an imported file): its size, its rate, a name that tells one file from
// another, and copies of its samples. The tools that cut windows from it or
// analyse it whole take this rather than the bridge's object, so that their
// arithmetic can be checked on samples made in memory.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tonvel_bridge/decoded_audio.hpp"

namespace tonvel_ui::core {

class SampledAudio {
 public:
  virtual ~SampledAudio() = default;
  // Frames per channel.
  virtual std::int64_t frames() const = 0;
  virtual std::int64_t channels() const = 0;
  // Hz.
  virtual double sample_rate() const = 0;
  // The file's path (or another name unique to the signal).
  virtual std::string path() const = 0;
  // As DecodedAudio::samples: up to `count` samples of one channel from
  // `start`, fewer where the signal ends, none for a channel or a start out
  // of range.
  virtual std::vector<float> samples(std::int64_t channel, std::int64_t start, std::int64_t count) const = 0;
};

class DecodedSampledAudio final : public SampledAudio {
 public:
  explicit DecodedSampledAudio(std::shared_ptr<const tonvel_bridge::DecodedAudio> audio) : audio_(std::move(audio)) {}

  std::int64_t frames() const override { return audio_->frames(); }
  std::int64_t channels() const override { return audio_->channels(); }
  double sample_rate() const override { return audio_->sample_rate(); }
  std::string path() const override { return audio_->path(); }
  std::vector<float> samples(std::int64_t channel, std::int64_t start, std::int64_t count) const override {
    return audio_->samples(channel, start, count);
  }

 private:
  std::shared_ptr<const tonvel_bridge::DecodedAudio> audio_;
};

}  // namespace tonvel_ui::core
