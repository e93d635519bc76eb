#pragma once
// Planar audio as the engine library passes it around: one vector of 32-bit
// float samples per channel (left first for stereo), nominally in [-1, 1].
// Values outside are kept; they are clipped only when quantised.

#include <cstdint>
#include <vector>

namespace tonvel_render {

struct AudioData {
  std::vector<std::vector<float>> channels;
  uint32_t sample_rate = 0;

  // Frames: the length of the first channel (0 without channels).
  uint64_t frames() const { return channels.empty() ? 0 : channels.front().size(); }

  // Two channels, moved in.
  static AudioData stereo(uint32_t sample_rate, std::vector<float> left, std::vector<float> right) {
    AudioData audio;
    audio.channels.reserve(2);
    audio.channels.push_back(std::move(left));
    audio.channels.push_back(std::move(right));
    audio.sample_rate = sample_rate;
    return audio;
  }
};

}  // namespace tonvel_render
