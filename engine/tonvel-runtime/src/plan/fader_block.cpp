#include "fader_block.hpp"

#include <cmath>

#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_runtime::plan {

namespace {

using tonvel_dsp::core::Lanes, tonvel_dsp::core::LaneMask, tonvel_dsp::core::kLaneCount;

// A frame whose larger channel reaches full scale counts as clipped.
constexpr float kFullScale = 1.0f;

// The largest lane, by the rule of the scalar loop (a lane replaces the
// peak only when it is greater).
float widest(Lanes v, float peak) {
  for (std::size_t i = 0; i < kLaneCount; ++i) peak = v[i] > peak ? v[i] : peak;
  return peak;
}

}  // namespace

BlockLevels block_levels(const float* left, const float* right, std::uint64_t frames) {
  using tonvel_dsp::core::abs_lanes, tonvel_dsp::core::all_lanes, tonvel_dsp::core::load_lanes,
      tonvel_dsp::core::max_lanes;
  BlockLevels out;
  // Peaks and clips do not depend on the order of the frames: four at a
  // time. A NaN never raises a peak nor counts as a clip, in lanes as in
  // the scalar tail.
  Lanes peak_left{};
  Lanes peak_right{};
  LaneMask clips{};
  std::uint64_t k = 0;
  for (; k + kLaneCount <= frames; k += kLaneCount) {
    const Lanes l = abs_lanes(load_lanes(left + k));
    const Lanes r = abs_lanes(load_lanes(right + k));
    peak_left = max_lanes(peak_left, l);
    peak_right = max_lanes(peak_right, r);
    clips -= (l >= all_lanes(kFullScale)) | (r >= all_lanes(kFullScale));
  }
  out.peak_left = widest(peak_left, 0.0f);
  out.peak_right = widest(peak_right, 0.0f);
  for (std::size_t i = 0; i < kLaneCount; ++i) out.clipped += static_cast<std::uint32_t>(clips[i]);
  for (; k < frames; ++k) {
    const float l = std::fabs(left[k]);
    const float r = std::fabs(right[k]);
    out.peak_left = l > out.peak_left ? l : out.peak_left;
    out.peak_right = r > out.peak_right ? r : out.peak_right;
    out.clipped += (l >= kFullScale || r >= kFullScale) ? 1 : 0;
  }
  // The sums keep the order of the frames.
  for (k = 0; k < frames; ++k) {
    out.sum_squares_left += static_cast<double>(left[k]) * left[k];
    out.sum_squares_right += static_cast<double>(right[k]) * right[k];
  }
  return out;
}

}  // namespace tonvel_runtime::plan
