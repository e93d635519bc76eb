#pragma once
// The round-trip delay lines of a bowed voice's players (bow -> nut -> bow,
// or bow -> bridge -> bow), one line per player, interleaved so that the
// samples of one tick of all players sit side by side: position s of player
// h is samples[s * kMaxPlayers + h]. The players of a voice advance
// together, so a tick's write is one vector store and its reads are loads
// from one base.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_instruments::engines::bowed {

// Players (strings) per voice: one vector of lanes.
inline constexpr size_t kMaxPlayers = 4;
static_assert(tonvel_dsp::core::kLaneCount == kMaxPlayers);

struct PlayerLines {
  // Positions are a power of two, as tonvel_dsp::core::DelayLine sizes them;
  // a position wraps with `mask`.
  std::vector<float> samples;
  uint32_t mask = 0;

  // Lines that hold a delay of n samples plus the taps of an interpolating
  // read.
  explicit PlayerLines(size_t n);
  PlayerLines() : PlayerLines(0) {}

  // Zeroes every player's samples.
  void clear();

  // Writes one sample of every player at position `written` (wrapped), the
  // sample of player h in lane h.
  void write(uint32_t written, tonvel_dsp::core::Lanes x) {
    tonvel_dsp::core::store_lanes(samples.data() + (written & mask) * kMaxPlayers, x);
  }

  // Player h's read of fractional delay d >= 1 once `written` samples have
  // been written: linear between delays floor(d) and floor(d) + 1, exactly
  // as tonvel_dsp::core::DelayLine::read_linear reads.
  float read_linear(uint32_t written, size_t h, float d) const {
    const float fi = std::floor(d);
    const uint32_t i = tonvel_base::saturating_cast<uint32_t>(fi);
    const float f = d - fi;
    const float a = samples[((written - i) & mask) * kMaxPlayers + h];
    const float b = samples[((written - i - 1) & mask) * kMaxPlayers + h];
    return a + f * (b - a);
  }

  // read_linear of players 0 … N − 1 at once, player h reading delay d[h];
  // lanes from N on read zeros. From 1 up to 2^31 the floor of a delay is
  // its conversion to an integer (truncation, exact there) and back, the
  // same value std::floor and saturating_cast give; the fraction and the
  // interpolation are the same float operations. A delay outside that range
  // (only a degenerate note gives one: too long, or NaN) is read by
  // read_linear itself.
  template <size_t N>
  tonvel_dsp::core::Lanes read_lanes(uint32_t written, tonvel_dsp::core::Lanes d) const {
    using tonvel_dsp::core::all_lanes;
    using tonvel_dsp::core::LaneMask;
    using tonvel_dsp::core::Lanes;
    using Index = uint32_t __attribute__((vector_size(16)));
    static_assert(N >= 1 && N <= kMaxPlayers);
    const LaneMask in_range = (d >= all_lanes(1.0f)) & (d < all_lanes(2147483648.0f));
    if (tonvel_dsp::core::any_lane(~in_range)) [[unlikely]] {
      Lanes r{};
      for (size_t h = 0; h < N; ++h) r[h] = read_linear(written, h, d[h]);
      return r;
    }
    const LaneMask whole = __builtin_convertvector(d, LaneMask);
    const Lanes f = d - __builtin_convertvector(whole, Lanes);
    const Index i = __builtin_convertvector(whole, Index);
    const Index w = Index{} + written;
    const Index player = {0, 1, 2, 3};
    const Index at_a = ((w - i) & mask) * kMaxPlayers + player;
    const Index at_b = ((w - i - 1) & mask) * kMaxPlayers + player;
    Lanes a{}, b{};
    for (size_t h = 0; h < N; ++h) {
      a[h] = samples[at_a[h]];
      b[h] = samples[at_b[h]];
    }
    return a + f * (b - a);
  }
};

}  // namespace tonvel_instruments::engines::bowed
