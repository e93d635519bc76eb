#pragma once
// Four floats in one SSE register, for loops the compiler does not
// vectorise on its own. Arithmetic on Lanes is the same IEEE operation in
// each lane as on a float (no fusing: the build turns contraction off), so
// a loop over Lanes gives the scalar loop's results bit for bit.

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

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

// The helpers below are templates over the lane type V (Lanes, or Lanes8 and
// Lanes16 further down) so that one definition serves every width. They are
// always inlined and take and give vectors by reference, so that inside a
// function built for a wider instruction set (simd_level.hpp) they are built
// for it too and no vector crosses a call. The four-lane forms after them
// are these for Lanes, by value.

// Floats in the lane type V, and the type of a comparison of two V.
template <class V>
inline constexpr std::size_t kLanesOf = sizeof(V) / sizeof(float);
template <class V>
using MaskOf = decltype(V{} < V{});

// Whether the mask holds in any lane.
template <class M>
[[gnu::always_inline]] inline bool any_lane_of(const M& m) {
  uint64_t words[sizeof(M) / sizeof(uint64_t)];
  std::memcpy(words, &m, sizeof words);
  uint64_t any = 0;
  for (uint64_t w : words) any |= w;
  return any != 0;
}

// Whether a or b holds in any lane. Sixteen lanes test each on its own: GCC
// 12 turns the OR of two AVX-512 comparisons that feeds a branch into
// scalar code, lane by lane.
template <class M>
[[gnu::always_inline]] inline bool any_lane_of_either(const M& a, const M& b) {
  if constexpr (sizeof(M) > 32) {
    return any_lane_of(a) || any_lane_of(b);
  } else {
    return any_lane_of(a | b);
  }
}

// Whether the mask holds in every lane.
template <class M>
[[gnu::always_inline]] inline bool all_lanes_of(const M& m) {
  uint64_t words[sizeof(M) / sizeof(uint64_t)];
  std::memcpy(words, &m, sizeof words);
  uint64_t all = ~uint64_t{0};
  for (uint64_t w : words) all &= w;
  return all == ~uint64_t{0};
}

// Whether a and b both hold in every lane; sixteen lanes test each on its
// own, as any_lane_of_either does and for the same reason.
template <class M>
[[gnu::always_inline]] inline bool all_lanes_of_both(const M& a, const M& b) {
  if constexpr (sizeof(M) > 32) {
    return all_lanes_of(a) && all_lanes_of(b);
  } else {
    return all_lanes_of(a & b);
  }
}

// Clears v in the lanes where m does not hold. A mask applied to bits, not
// a second select: GCC 12 builds two selects in a row on AVX-512
// comparisons lane by lane.
template <class V>
[[gnu::always_inline]] inline void keep_where(V& v, const MaskOf<V>& m) {
  MaskOf<V> bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits &= m;
  std::memcpy(&v, &bits, sizeof v);
}

// to = from in the lanes where m holds, to kept elsewhere: bits moved, no
// float operation, and one blend of bits rather than a select, as in
// keep_where.
template <class V>
[[gnu::always_inline]] inline void take_where(V& to, const V& from, const MaskOf<V>& m) {
  MaskOf<V> kept, taken;
  std::memcpy(&kept, &to, sizeof kept);
  std::memcpy(&taken, &from, sizeof taken);
  kept = (taken & m) | (kept & ~m);
  std::memcpy(&to, &kept, sizeof to);
}

// Every lane x. x − (+0) is x for every float, −0 included (x + 0 would
// turn −0 into +0); lane by lane stores are slow to build for AVX-512.
template <class V>
[[gnu::always_inline]] inline void splat(V& v, float x) {
  v = x - V{};
}

// std::fabs of each lane: the sign bit cleared.
template <class V>
[[gnu::always_inline]] inline void abs_of(V& out, const V& x) {
  MaskOf<V> bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits &= MaskOf<V>{} + INT32_MAX;
  std::memcpy(&out, &bits, sizeof out);
}

// std::floor of each lane, sign of zero, infinities and NaN included. Below
// 2^23 a float may have a fraction: truncate through the integers and step
// down where that rounded up; from 2^23 up every float is whole.
template <class V>
[[gnu::always_inline]] inline void floor_of(V& out, const V& x) {
  using M = MaskOf<V>;
  V a, whole, one;
  abs_of(a, x);
  splat(whole, 8388608.0f);
  splat(one, 1.0f);
  const M fractional = a < whole;
  const V in_range = fractional ? x : V{};
  const V t = __builtin_convertvector(__builtin_convertvector(in_range, M), V);
  V r = t - (t > x ? one : V{});
  // floor(-0) is -0: put x's sign back on a zero result.
  M r_bits, x_bits;
  std::memcpy(&r_bits, &r, sizeof r_bits);
  std::memcpy(&x_bits, &x, sizeof x_bits);
  r_bits |= x_bits & (M{} + INT32_MIN) & (r == V{});
  std::memcpy(&r, &r_bits, sizeof r);
  out = fractional ? r : x;
}

// flush of each lane: NaN, infinities and magnitudes at or below the
// threshold become 0.
template <class V>
[[gnu::always_inline]] inline void flush_of(V& out, const V& x) {
  V a, threshold, largest;
  abs_of(a, x);
  splat(threshold, kFlushThreshold);
  splat(largest, FLT_MAX);
  V kept = a <= largest ? x : V{};
  keep_where(kept, a > threshold);
  out = kept;
}

// Lanes a0 b0 a1 b1 … of the low halves of a and b (kHigh false) or of
// their high halves (kHigh true).
template <bool kHigh, class V, std::size_t... K>
[[gnu::always_inline]] inline void interleave_of(V& out, const V& a, const V& b,
                                                 std::index_sequence<K...>) {
  constexpr std::size_t kWidth = kLanesOf<V>;
  constexpr std::size_t kFrom = kHigh ? kWidth / 2 : 0;
  out = __builtin_shufflevector(
      a, b, static_cast<int>(K % 2 == 0 ? kFrom + K / 2 : kWidth + kFrom + K / 2)...);
}

// The square of kLanesOf<V> rows transposed in place: lane j of row i goes
// to lane i of row j. Each round interleaves row i with row i + W/2 into
// rows 2i and 2i + 1; log2(W) rounds transpose. Bits move, no float
// operation.
template <class V>
[[gnu::always_inline]] inline void transpose_of(V (&rows)[kLanesOf<V>]) {
  constexpr std::size_t kWidth = kLanesOf<V>;
  constexpr auto kAll = std::make_index_sequence<kWidth>{};
  for (std::size_t round = 1; round < kWidth; round *= 2) {
    V out[kWidth];
    for (std::size_t i = 0; i < kWidth / 2; ++i) {
      interleave_of<false>(out[2 * i], rows[i], rows[i + kWidth / 2], kAll);
      interleave_of<true>(out[2 * i + 1], rows[i], rows[i + kWidth / 2], kAll);
    }
    for (std::size_t i = 0; i < kWidth; ++i) rows[i] = out[i];
  }
}

// Whether the mask holds in any lane.
inline bool any_lane(LaneMask m) { return any_lane_of(m); }

// Every lane x.
inline Lanes all_lanes(float x) { return Lanes{x, x, x, x}; }

inline Lanes abs_lanes(Lanes x) {
  abs_of(x, x);
  return x;
}

// std::max(a, b) and std::min(a, b) of each lane, with their NaN rules:
// max keeps a unless a < b, min keeps a unless b < a.
inline Lanes max_lanes(Lanes a, Lanes b) { return a < b ? b : a; }
inline Lanes min_lanes(Lanes a, Lanes b) { return b < a ? b : a; }

inline Lanes floor_lanes(Lanes x) {
  floor_of(x, x);
  return x;
}

inline Lanes flush_lanes(Lanes x) {
  flush_of(x, x);
  return x;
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
