#pragma once
// Four floats in one SSE register, for loops the compiler does not
// vectorise on its own. Arithmetic on Lanes is the same IEEE operation in
// each lane as on a float (no fusing: the build turns contraction off), so
// a loop over Lanes gives the scalar loop's results bit for bit.

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tonvel_dsp/core/flush.hpp"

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

// The result of comparing Lanes: all bits set in a lane where it holds.
using LaneMask = int32_t __attribute__((vector_size(16)));

// Whether the mask holds in any lane.
inline bool any_lane(LaneMask m) {
  uint64_t halves[2];
  std::memcpy(halves, &m, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Every lane x.
inline Lanes all_lanes(float x) { return Lanes{x, x, x, x}; }

// std::fabs of each lane: the sign bit cleared.
inline Lanes abs_lanes(Lanes x) {
  LaneMask bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits &= LaneMask{} + INT32_MAX;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// std::max(a, b) and std::min(a, b) of each lane, with their NaN rules:
// max keeps a unless a < b, min keeps a unless b < a.
inline Lanes max_lanes(Lanes a, Lanes b) { return a < b ? b : a; }
inline Lanes min_lanes(Lanes a, Lanes b) { return b < a ? b : a; }

// std::floor of each lane, sign of zero, infinities and NaN included. Below
// 2^23 a float may have a fraction: truncate through the integers and step
// down where that rounded up; from 2^23 up every float is whole.
inline Lanes floor_lanes(Lanes x) {
  const LaneMask fractional = abs_lanes(x) < all_lanes(8388608.0f);
  const Lanes in_range = fractional ? x : Lanes{};
  const Lanes t = __builtin_convertvector(__builtin_convertvector(in_range, LaneMask), Lanes);
  Lanes r = t - (t > x ? all_lanes(1.0f) : Lanes{});
  // floor(-0) is -0: put x's sign back on a zero result.
  LaneMask r_bits, x_bits;
  std::memcpy(&r_bits, &r, sizeof r_bits);
  std::memcpy(&x_bits, &x, sizeof x_bits);
  r_bits |= x_bits & (LaneMask{} + INT32_MIN) & (r == Lanes{});
  std::memcpy(&r, &r_bits, sizeof r);
  return fractional ? r : x;
}

// flush of each lane: NaN, infinities and magnitudes at or below the
// threshold become 0.
inline Lanes flush_lanes(Lanes x) {
  const Lanes a = abs_lanes(x);
  return ((a > all_lanes(kFlushThreshold)) & (a <= all_lanes(FLT_MAX))) ? x : Lanes{};
}

// Eight floats: one AVX register in a function built for AVX2 (see
// simd_level.hpp), two SSE registers otherwise. Passing one by value would
// depend on the instruction set, so they stay inside functions and move
// through memory with memcpy.
using Lanes8 = float __attribute__((vector_size(32)));

// Sixteen floats: one AVX-512 register in a function built for it, kept
// inside functions as Lanes8 is.
using Lanes16 = float __attribute__((vector_size(64)));

}  // namespace tonvel_dsp::core
