#pragma once
// The inner loop of the true-peak detector for each instruction set: the
// largest magnitude of the interpolated values of a run of samples. Every
// interpolated value is summed from +0 in tap order, as a plain loop over
// one sample at a time sums it; the vector versions compute several
// consecutive samples' values side by side. The largest magnitude of a set
// of values does not depend on the order they are compared in (NaN never
// counts), so every level gives the same peak.

#include <array>
#include <cstddef>

#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_dsp/analysis/meters/true_peak.hpp"

namespace tonvel_dsp::analysis::meters {

using TruePeakTaps = std::array<std::array<float, TruePeak::kTaps>, TruePeak::kPhases>;

// The largest of `peak` and the magnitudes of the kPhases interpolated
// values of the samples window[kTaps − 1 + m] for m < count, each from that
// sample and the kTaps − 1 before it (window holds count + kTaps − 1
// samples, oldest first).
float true_peak_scan(const float* window, std::size_t count, const TruePeakTaps& taps, float peak,
                     core::SimdLevel level);

}  // namespace tonvel_dsp::analysis::meters
