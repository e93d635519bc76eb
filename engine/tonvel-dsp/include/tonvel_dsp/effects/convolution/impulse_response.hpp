#pragma once
// Synthetic impulse responses for the convolution reverb: sparse early
// reflections followed by a diffuse tail of noise split into three bands
// (below 400 Hz, 400 to 4000 Hz, above 4000 Hz) that each fall by 60 dB in
// their own time. Deterministic: the same arguments give the same response.

#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace tonvel_dsp::effects::convolution {

// The kinds of space: the alternatives of the `space` choice, in order.
inline constexpr std::string_view kSpaceNames[] = {"room", "chamber", "hall", "plate", "cathedral"};
inline constexpr uint32_t kSpaceCount = std::size(kSpaceNames);

// The response of `space` (clamped to the last space) as floats, between 64
// and max_length samples long (max_length must be at least 64), with unit
// energy and a linear fade over its last 5 %.
std::vector<float> synth_ir(uint32_t space, uint64_t seed, uint32_t max_length, float decay,
                            float brightness, float sample_rate);

}  // namespace tonvel_dsp::effects::convolution
