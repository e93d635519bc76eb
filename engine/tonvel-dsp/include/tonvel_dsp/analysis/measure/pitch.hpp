#pragma once
// Fundamental-frequency estimation in the manner of YIN: the cumulative mean
// normalised difference function, its first dip below 0.1 (or its deepest
// point, if no deeper than 0.35), refined by a parabola.

#include <optional>
#include <span>

namespace tonvel_dsp::analysis::measure {

struct PitchEstimate {
  float frequency;   // Hz
  float confidence;  // in [0, 1]: 1 minus the normalised difference at the period
};

// Searches periods between rate / max_hz and rate / min_hz. Absent for
// silence, for buffers too short for the range, and for signals without a
// clear period.
std::optional<PitchEstimate> estimate_pitch(std::span<const float> samples, float rate,
                                            float min_hz, float max_hz);

}  // namespace tonvel_dsp::analysis::measure
