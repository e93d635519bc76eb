#pragma once
// The seeded random stream of the evaluator: the published SplitMix64
// generator, one 64-bit state word. Results are reproducible for a given
// seed and track.

#include <cstdint>

namespace tonvel_semantics::eval {

struct SplitMix64 {
  static constexpr uint64_t kGamma = 0x9E3779B97F4A7C15ULL;

  uint64_t state = kGamma;

  // The next 64-bit output; advances the state once.
  uint64_t next() {
    state += kGamma;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // A draw in [0, n): the high 64 bits of next() × n. For n = 0 the answer
  // is 0 and the state does not move.
  uint64_t below(uint64_t n) {
    if (n == 0) return 0;
    __extension__ using u128 = unsigned __int128;
    return static_cast<uint64_t>((static_cast<u128>(next()) * n) >> 64);
  }
};

}  // namespace tonvel_semantics::eval
