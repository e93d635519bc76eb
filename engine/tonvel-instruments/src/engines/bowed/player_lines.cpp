#include "engines/bowed/player_lines.hpp"

#include <algorithm>

#include "tonvel_dsp/core/delay_line.hpp"

namespace tonvel_instruments::engines::bowed {

PlayerLines::PlayerLines(size_t n) {
  const size_t positions = tonvel_dsp::core::DelayLine::length_for(n);
  samples.assign(positions * kMaxPlayers, 0.0f);
  mask = static_cast<uint32_t>(positions - 1);
}

void PlayerLines::clear() { std::fill(samples.begin(), samples.end(), 0.0f); }

}  // namespace tonvel_instruments::engines::bowed
