/*
 * Sizes and zeroes the interleaved round-trip lines of a voice's players.
 */
#include "engines/bowed/player_lines.hpp"

#include <algorithm>

#include "tonvel_dsp/core/delay_line.hpp"

namespace tonvel_instruments::engines::bowed {

PlayerLines::PlayerLines(size_t n, size_t players)
    : stride(static_cast<uint32_t>(stride_for(players))) {
  const size_t positions = tonvel_dsp::core::DelayLine::length_for(n);
  samples.assign(positions * stride, 0.0f);
  // The position count is a power of two, so positions − 1 wraps any count; with 8 positions, for
  // example, 9 & 7 gives 1.
  mask = static_cast<uint32_t>(positions - 1);
}

void PlayerLines::clear() { std::fill(samples.begin(), samples.end(), 0.0f); }

}  // namespace tonvel_instruments::engines::bowed
