#pragma once
// Loudness of a stereo signal after ITU-R BS.1770, as the analysis views
// show it: integrated loudness, the highest momentary and short-term
// loudness, the loudness range, and the true and sample peaks.

#include <cstdint>
#include <span>
#include <string>

namespace tonvel_ffi::analysis {

// The JSON object {"integrated","momentary_max","range","sample_peak_db",
// "short_term_max","true_peak_db"} over the shorter channel's length. Levels
// are floored at -200 (silence), infinities written as ±200. Cannot fail.
std::string loudness_of(std::span<const float> left, std::span<const float> right, std::uint32_t rate);

}  // namespace tonvel_ffi::analysis
