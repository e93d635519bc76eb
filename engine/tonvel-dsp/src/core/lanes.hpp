#pragma once
// Four floats in one SSE register, for loops the compiler does not
// vectorise on its own. Arithmetic on Lanes is the same IEEE operation in
// each lane as on a float (no fusing: the build turns contraction off), so
// a loop over Lanes gives the scalar loop's results bit for bit.

#include <cstddef>
#include <cstring>

namespace tonvel_dsp::core {

using Lanes = float __attribute__((vector_size(16)));
inline constexpr std::size_t kLaneCount = sizeof(Lanes) / sizeof(float);

// Unaligned load and store of kLaneCount floats.
inline Lanes load_lanes(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store_lanes(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// Eight floats: one AVX register in a function built for AVX2 (see
// simd_level.hpp), two SSE registers otherwise. Passing one by value would
// depend on the instruction set, so they stay inside functions and move
// through memory with memcpy.
using Lanes8 = float __attribute__((vector_size(32)));

// Sixteen floats: one AVX-512 register in a function built for it, kept
// inside functions as Lanes8 is.
using Lanes16 = float __attribute__((vector_size(64)));

}  // namespace tonvel_dsp::core
