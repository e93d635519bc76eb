#pragma once
// The stereo image of a pair of channels.

#include <span>

namespace tonvel_dsp::analysis::measure {

struct StereoMeasure {
  float correlation;  // -1 (opposite) .. 1 (identical); 0 when a channel is silent
  float balance;      // -1 (left only) .. 1 (right only)
  float mid_rms;      // RMS of (L + R) / 2
  float side_rms;     // RMS of (L - R) / 2
};

// Over the first min(left.size(), right.size()) frames, summed in double.
StereoMeasure stereo_measure(std::span<const float> left, std::span<const float> right);

}  // namespace tonvel_dsp::analysis::measure
