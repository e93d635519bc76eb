#pragma once
// The round-trip delay lines of a bowed voice's players (bow -> nut -> bow,
// or bow -> bridge -> bow), one line per player, interleaved so that the
// samples of one tick of all players sit side by side: position s of player
// h is samples[s * stride + h]. The players of a voice advance together, so
// a tick's write is one store and its reads are loads from one base.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_instruments::engines::bowed {

// Players (strings) per voice: one vector of lanes.
inline constexpr size_t kMaxPlayers = 4;
static_assert(tonvel_dsp::core::kLaneCount == kMaxPlayers);

// Floats per position of the lines of N players: one or two players side by
// side, and from three on a whole vector (the fourth float unused with
// three), so that a tick's write is one vector store. Lines no wider than
// the players keep a solo string's memory as small as one line's.
template <size_t N>
inline constexpr size_t kStride = N <= 2 ? N : kMaxPlayers;

inline constexpr size_t stride_for(size_t players) {
  return players <= 2 ? players : kMaxPlayers;
}

struct PlayerLines {
  // Positions are a power of two, as tonvel_dsp::core::DelayLine sizes them;
  // a position wraps with `mask`.
  std::vector<float> samples;
  uint32_t mask = 0;
  uint32_t stride = kMaxPlayers;  // floats per position: stride_for(players)

  // Lines of `players` players (1 to kMaxPlayers) that hold a delay of n
  // samples plus the taps of an interpolating read.
  PlayerLines(size_t n, size_t players);
  PlayerLines() : PlayerLines(0, kMaxPlayers) {}

  // Zeroes every player's samples.
  void clear();

  // Writes one sample of each of the N players the lines were made for at
  // position `written` (wrapped): lanes from … from + N − 1 of x.
  template <size_t N>
  void write(uint32_t written, tonvel_dsp::core::Lanes x, size_t from = 0) {
    float* at = samples.data() + (written & mask) * kStride<N>;
    if constexpr (kStride<N> == kMaxPlayers) {
      tonvel_dsp::core::store_lanes(at, x);
    } else {
      for (size_t h = 0; h < N; ++h) at[h] = x[from + h];
    }
  }

  // Player h's read of fractional delay d >= 1 once `written` samples have
  // been written: linear between delays floor(d) and floor(d) + 1, exactly
  // as tonvel_dsp::core::DelayLine::read_linear reads.
  float read_linear(uint32_t written, size_t h, float d) const {
    const float fi = std::floor(d);
    const uint32_t i = tonvel_base::saturating_cast<uint32_t>(fi);
    const float f = d - fi;
    const float a = samples[((written - i) & mask) * stride + h];
    const float b = samples[((written - i - 1) & mask) * stride + h];
    return a + f * (b - a);
  }

  // read_linear of players 0 … N − 1 at once, player h reading delay d[h];
  // lanes from N on read zeros (read_voice_lines for one voice).
  template <size_t N>
  tonvel_dsp::core::Lanes read_lanes(uint32_t written, tonvel_dsp::core::Lanes d) const;
};

// Per lane of a string vector of lane type V (lanes.hpp): the count of
// samples written to its voice's lines, or their mask.
template <size_t Bytes>
struct IndexVector;
template <>
struct IndexVector<16> {
  using type = uint32_t __attribute__((vector_size(16)));
};
template <>
struct IndexVector<32> {
  using type = uint32_t __attribute__((vector_size(32)));
};
template <>
struct IndexVector<64> {
  using type = uint32_t __attribute__((vector_size(64)));
};
template <class V>
using IndexOf = typename IndexVector<sizeof(V)>::type;
using LaneIndex = IndexOf<tonvel_dsp::core::Lanes>;

// read_linear of G voices' lines at once, N players each (lines made for N
// players), in a vector of lane type V: lane g * N + h reads player h of
// lines[g] at delay d[g * N + h], with written[g * N + h] samples written to
// those lines and mask[g * N + h] their mask; lanes from G * N on read zeros.
//
// From 1 up to 2^31 the floor of a delay is its conversion to an integer
// (truncation, exact there) and back, the value std::floor and
// saturating_cast give; the fraction and the interpolation are the same
// float operations. A delay outside that range (only a degenerate note
// gives one: too long, or NaN) is read by read_linear itself.
// Always inlined, so that it is built with the instruction set of the
// render it is part of.
//
// `taps` loads the two samples of every lane from the positions found:
// LaneTaps one lane at a time, or a gather (line_gather.hpp).
template <size_t N, size_t G, class V, class Taps>
[[gnu::always_inline]] inline void read_voice_lines(V& out, const PlayerLines* const (&lines)[G],
                                                    const IndexOf<V>& written,
                                                    const IndexOf<V>& mask, const V& d,
                                                    const Taps& taps) {
  using tonvel_dsp::core::MaskOf;
  using I = IndexOf<V>;
  using M = MaskOf<V>;
  constexpr size_t kWidth = tonvel_dsp::core::kLanesOf<V>;
  static_assert(N >= 1 && G >= 1 && N * G <= kWidth);
  V one, limit;
  tonvel_dsp::core::splat(one, 1.0f);
  tonvel_dsp::core::splat(limit, 2147483648.0f);
  // Below 1 or from 2^31 on, or NaN: every comparison with NaN fails.
  if (!tonvel_dsp::core::all_lanes_of_both(d >= one, d < limit)) [[unlikely]] {
    alignas(sizeof(V)) float r[kWidth] = {};
    for (size_t l = 0; l < N * G; ++l) r[l] = lines[l / N]->read_linear(written[l], l % N, d[l]);
    std::memcpy(&out, r, sizeof out);
    return;
  }
  const M whole = __builtin_convertvector(d, M);
  const V f = d - __builtin_convertvector(whole, V);
  const I i = __builtin_convertvector(whole, I);
  constexpr uint32_t stride = kStride<N>;
  I player;
  for (size_t l = 0; l < kWidth; ++l) player[l] = static_cast<uint32_t>(l % N);
  const I at_a = ((written - i) & mask) * stride + player;
  const I at_b = ((written - i - 1) & mask) * stride + player;
  V a, b;
  taps.load(a, b, at_a, at_b);
  out = a + f * (b - a);
}

// The taps of G voices' lines of N players, lane by lane: lane l loads
// lines[l / N] at its positions; lanes from N * G on load zeros. The
// samples' addresses are taken once, not reloaded by every read.
template <size_t N, size_t G>
struct LaneTaps {
  const float* samples[G];

  explicit LaneTaps(const PlayerLines* const (&lines)[G]) {
    for (size_t g = 0; g < G; ++g) samples[g] = lines[g]->samples.data();
  }

  template <class V>
  [[gnu::always_inline]] void load(V& a, V& b, const IndexOf<V>& at_a,
                                   const IndexOf<V>& at_b) const {
    // Lane by lane into the vectors themselves, not through an array: a
    // vector load of floats stored one by one can't be forwarded from the
    // stores and waits for them to retire.
    a = V{};
    b = V{};
    for (size_t l = 0; l < N * G; ++l) {
      const float* s = samples[l / N];
      a[l] = s[at_a[l]];
      b[l] = s[at_b[l]];
    }
  }
};

template <size_t N, size_t G, class V = tonvel_dsp::core::Lanes>
[[gnu::always_inline]] inline void read_voice_lines(V& out, const PlayerLines* const (&lines)[G],
                                                    const IndexOf<V>& written,
                                                    const IndexOf<V>& mask, const V& d) {
  read_voice_lines<N, G>(out, lines, written, mask, d, LaneTaps<N, G>{lines});
}

template <size_t N>
tonvel_dsp::core::Lanes PlayerLines::read_lanes(uint32_t written, tonvel_dsp::core::Lanes d) const {
  const PlayerLines* const lines[1] = {this};
  tonvel_dsp::core::Lanes r;
  read_voice_lines<N, 1>(r, lines, LaneIndex{} + written, LaneIndex{} + mask, d);
  return r;
}

}  // namespace tonvel_instruments::engines::bowed
