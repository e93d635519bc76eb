#pragma once
// The piano's soundboard rung with its resonators side by side in SIMD
// lanes, giving the floats of the one-at-a-time loop in Piano::post.

#include <cstddef>
#include <span>

#include "tonvel_dsp/filter/biquad.hpp"

namespace tonvel_instruments::engines::piano {

// Whether ring_board_lanes can take the board: all kBoardModes resonators,
// none of them gliding.
bool board_lanes_fit(std::span<const tonvel_dsp::filter::Biquad> board);

// Adds r·(even + 0.4·odd) to left and r·(odd + 0.4·even) to right, where
// even and odd are the summed outputs of the even and odd modes driven by
// (left + right) / 2, for the first frames of the block in whole groups of
// the lane count; returns how many frames it took. The board must fit.
size_t ring_board_lanes(std::span<tonvel_dsp::filter::Biquad> board, float r, float* left,
                        float* right, size_t frames);

}  // namespace tonvel_instruments::engines::piano
