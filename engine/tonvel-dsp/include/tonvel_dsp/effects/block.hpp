#pragma once
// The frame count of one stereo block handed to Effect::process.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <span>

namespace tonvel_dsp::effects {

// The frames to process: left.size(). A right slice shorter than the left is
// a caller bug; on the audio thread nothing may throw, so release builds
// process only the frames both slices hold.
inline std::size_t block_frames(std::span<float> left, std::span<float> right) {
  assert(right.size() >= left.size() && "right slice shorter than the left");
  return std::min(left.size(), right.size());
}

}  // namespace tonvel_dsp::effects
