#pragma once
// Plain level figures of a buffer. Each gives 0 for an empty buffer.

#include <span>

namespace tonvel_dsp::analysis::meters {

// The largest absolute sample; NaN samples are ignored.
float sample_peak(std::span<const float> samples);
// sqrt(Σx² / count), summed in double.
float rms(std::span<const float> samples);
// Σx / count, summed in double.
float dc_offset(std::span<const float> samples);

}  // namespace tonvel_dsp::analysis::meters
