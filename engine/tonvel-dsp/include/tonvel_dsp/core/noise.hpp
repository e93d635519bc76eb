#pragma once
// White noise from a 32-bit xorshift generator. A 64-bit seed is spread by
// one SplitMix64 step into the first state, so that nearby seeds (note ids,
// preset seeds) still give unrelated streams, and the same seed gives the
// same stream on every machine. The Lfo's sample-and-hold steps the same
// generator.

#include <cstddef>
#include <cstdint>

#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_dsp::core {

// One SplitMix64 mixing step of `seed`, keeping the low 32 bits; 0 (the one
// state xorshift never leaves) is replaced.
constexpr uint32_t noise_state(uint64_t seed) {
  uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  const auto s = static_cast<uint32_t>(z ^ (z >> 31));
  return s == 0 ? 0x6D2B79F5u : s;
}

// One xorshift32 step (13, 17, 5).
constexpr uint32_t xorshift32(uint32_t x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// The unit value of a state: its top 24 bits as a number in [0, 1), exact
// in float.
constexpr float unit_of(uint32_t x) { return static_cast<float>(x >> 8) * (1.0f / 16777216.0f); }

struct Noise {
  uint32_t state = 0x6D2B79F5u;

  void seed(uint64_t s) { state = noise_state(s); }
  // Draws once; the result is in [0, 1).
  float unit() {
    state = xorshift32(state);
    return unit_of(state);
  }
  // Draws once; the result is in [-1, 1).
  float bipolar() { return 2.0f * unit() - 1.0f; }
};

// Generators side by side, one per lane of any lane type V of lanes.hpp,
// each drawing exactly as Noise::bipolar. A lane holding state 0 (loaded with
// nothing) stays at 0 and draws -1.
// The states sit in signed lanes (the lane types have no unsigned form), so a
// right shift, which copies the sign bit there, clears the bits it brought in.
template <class V>
struct NoiseLanesOf {
  MaskOf<V> state{};

  void load(const Noise& n, std::size_t j) { state[j] = static_cast<int32_t>(n.state); }
  void store(Noise& n, std::size_t j) const { n.state = static_cast<uint32_t>(state[j]); }

  [[gnu::always_inline]] void bipolar(V& out) {
    state ^= state << 13;
    state ^= (state >> 17) & 0x7FFF;
    state ^= state << 5;
    // The top 24 bits, a whole number below 2^24: its conversion is exact.
    const MaskOf<V> top = (state >> 8) & 0xFFFFFF;
    const V unit = __builtin_convertvector(top, V) * (1.0f / 16777216.0f);
    out = 2.0f * unit - 1.0f;
  }
};

}  // namespace tonvel_dsp::core
