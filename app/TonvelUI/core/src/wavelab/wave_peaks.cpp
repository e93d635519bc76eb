#include "tonvel_ui/core/wavelab/wave_peaks.hpp"

#include <algorithm>

namespace tonvel_ui::core {

WavePeaks::WavePeaks(std::span<const float> channel) {
  const std::size_t block = kBlockFrames;
  const std::size_t count = (channel.size() + block - 1) / block;
  lo.reserve(count);
  hi.reserve(count);
  for (std::size_t start = 0; start < channel.size(); start += block) {
    const std::size_t end = std::min(start + block, channel.size());
    // The block's first sample starts both extremes; a NaN met later never
    // replaces them.
    float mn = channel[start];
    float mx = channel[start];
    for (std::size_t j = start + 1; j < end; ++j) {
      const float v = channel[j];
      mn = v < mn ? v : mn;
      mx = v > mx ? v : mx;
    }
    lo.push_back(mn);
    hi.push_back(mx);
  }
}

}  // namespace tonvel_ui::core
