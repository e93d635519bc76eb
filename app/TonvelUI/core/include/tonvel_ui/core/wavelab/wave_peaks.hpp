#pragma once
// A channel reduced to the smallest and largest sample of each block of 256
// frames. The wave editor draws from it when a point of width covers 512
// frames or more, so that a zoomed-out frame costs the same for any length.

#include <cstdint>
#include <span>
#include <vector>

namespace tonvel_ui::core {

struct WavePeaks {
  static constexpr std::int64_t kBlockFrames = 256;

  // One entry per block; the last block may be shorter.
  std::vector<float> lo;
  std::vector<float> hi;

  WavePeaks() = default;
  explicit WavePeaks(std::span<const float> channel);

  std::int64_t blocks() const { return static_cast<std::int64_t>(lo.size()); }

  bool operator==(const WavePeaks&) const = default;
};

}  // namespace tonvel_ui::core
