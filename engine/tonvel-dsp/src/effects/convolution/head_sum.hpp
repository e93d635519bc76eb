#pragma once
// The direct-form head of the zero-latency convolver: for a run of inputs,
// each output is the N-tap dot product of the head's taps with that input's
// window of the N newest inputs, newest first.
//
// Each dot product keeps eight interleaved partial sums (tap k goes to sum
// k mod 8, taps in increasing order) and adds them in a fixed tree at the
// end, so it vectorises and gives the same float on every run and with
// either instruction set.

#include <cstdint>

#include "tonvel_dsp/core/simd_level.hpp"

namespace tonvel_dsp::effects::convolution {

// out[j] for j < run: the dot product of taps[0 … n − 1] with
// windows[n − j … 2n − 1 − j] (the window of run sample j). n is a multiple
// of 8. `out` may not overlap the taps or the windows.
void head_outputs(const float* taps, uint32_t n, const float* windows, uint32_t run, float* out,
                  core::SimdLevel level);

}  // namespace tonvel_dsp::effects::convolution
