#pragma once
// The block peak envelope of a buffer: the largest absolute value of each
// consecutive chunk of block samples (the last chunk may be shorter).

#include <cstddef>
#include <span>
#include <vector>

namespace tonvel_dsp::analysis::measure {

// ceil(n / block) values (none for an empty input); a block of 0 counts as 1;
// NaN samples are ignored.
std::vector<float> peak_envelope(std::span<const float> samples, size_t block);

}  // namespace tonvel_dsp::analysis::measure
