#pragma once
// A whole signal held in memory as the wave lab reads decoded audio, and a
// music-like stereo signal to fill it: two tones under a slow swell with a
// little noise, so that every window and every column differs from the
// next.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tonvel_ui/core/wavelab/sampled_audio.hpp"

namespace tonvel_bench {

class MemoryAudio final : public tonvel_ui::core::SampledAudio {
 public:
  MemoryAudio(std::vector<std::vector<float>> channels, double rate) : channels_(std::move(channels)), rate_(rate) {}

  std::int64_t frames() const override {
    return channels_.empty() ? 0 : static_cast<std::int64_t>(channels_.front().size());
  }
  std::int64_t channels() const override { return static_cast<std::int64_t>(channels_.size()); }
  double sample_rate() const override { return rate_; }
  std::string path() const override { return "/memory/music.wav"; }
  std::vector<float> samples(std::int64_t channel, std::int64_t start, std::int64_t count) const override {
    if (channel < 0 || channel >= channels() || start < 0 || start >= frames() || count <= 0) return {};
    const auto& ch = channels_[static_cast<std::size_t>(channel)];
    const std::int64_t end = std::min(start + count, frames());
    return {ch.begin() + start, ch.begin() + end};
  }
  const std::vector<std::vector<float>>& data() const { return channels_; }

 private:
  std::vector<std::vector<float>> channels_;
  double rate_;
};

inline std::vector<std::vector<float>> music_like_stereo(std::int64_t frames, double rate) {
  std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
  std::uint32_t noise = 0x12345678u;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double swell = 0.5 + 0.45 * std::sin(2 * std::numbers::pi * t / 7.3);
    noise = noise * 1664525u + 1013904223u;
    const double hiss = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.05;
    left[i] = static_cast<float>(swell * std::sin(2 * std::numbers::pi * 220 * t) + hiss);
    right[i] = static_cast<float>(swell * std::sin(2 * std::numbers::pi * 330 * t) - hiss);
  }
  return {std::move(left), std::move(right)};
}

}  // namespace tonvel_bench
