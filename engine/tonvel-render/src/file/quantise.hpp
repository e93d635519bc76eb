#pragma once
// Floats to the integers of a PCM sample size, one run of one channel at a
// time, for each instruction set. Each sample is scaled to full scale in
// integer steps (2^(bits − 1)), given triangular dither when asked (the sum
// of two uniform numbers of the channel's SplitMix64 stream, less one),
// rounded half away from zero and clipped to the range. A NaN or infinite
// sample becomes 0 and draws no dither. The vector versions compute several
// consecutive samples side by side with the same 64-bit integer and double
// operations on each, so every level gives the same integers, counts and
// dither state.

#include <cstdint>
#include <span>

#include "tonvel_dsp/core/simd_level.hpp"

namespace tonvel_render::file {

// SplitMix64's increment (the golden ratio in 64 bits): each channel's
// stream starts at a multiple of it and each draw steps by it.
inline constexpr uint64_t kDitherStep = 0x9E3779B97F4A7C15ull;

// One channel's quantising: the format, and what carries on from one run
// to the next.
struct QuantiseRun {
  double scale = 0.0;      // 2^(bits − 1)
  bool dither = false;
  uint64_t state = 0;      // the channel's dither stream
  uint64_t clipped = 0;    // samples clipped to the range, added to
  uint64_t nonfinite = 0;  // NaN or infinite samples, added to
};

void quantise_run(std::span<const float> in, int32_t* out, QuantiseRun& run,
                  tonvel_dsp::core::SimdLevel level);

}  // namespace tonvel_render::file
