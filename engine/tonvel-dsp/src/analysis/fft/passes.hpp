#pragma once
// The passes of the radix-2 transform over vectors of V: Lanes (4 floats,
// SSE), Lanes8 (8 floats, one AVX register in a function built for AVX2) or
// Lanes16 (16 floats, one AVX-512 register). Each pass runs a fixed set of butterflies between its loads and
// stores; every butterfly is the one of the plain transform, on the same
// values with the same twiddle, so the results do not depend on how the
// butterflies are grouped into passes or on the vector width.
//
// Everything here is inlined into the function that instantiates it, so it
// is compiled for that function's instruction set. Vectors go in and out by
// reference: a vector of eight passed by value would depend on the
// instruction set of the function it crosses (lanes.hpp).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_dsp::analysis::fft::passes {

template <class V>
inline constexpr size_t kLanes = sizeof(V) / sizeof(float);
template <class V>
inline constexpr int kLaneBits = std::countr_zero(kLanes<V>);

template <class V>
[[gnu::always_inline]] inline void load(V& v, const float* p) {
  std::memcpy(&v, p, sizeof v);
}

template <class V>
[[gnu::always_inline]] inline void store(float* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

using core::splat;

// One butterfly: t = w·x[b]; x[b] = x[a] − t; x[a] = x[a] + t. Every output
// of the transform is a chain of these in a fixed order; the passes only
// choose how many of them run between loads and stores.
template <typename T>
[[gnu::always_inline]] inline void butterfly(T& ar, T& ai, T& br, T& bi, const T& c, const T& s) {
  const T tr = c * br - s * bi;
  const T ti = s * br + c * bi;
  br = ar - tr;
  bi = ai - ti;
  ar = ar + tr;
  ai = ai + ti;
}

// The low `bits` bits of i in reverse order.
constexpr uint32_t reversed(uint32_t i, int bits) {
  uint32_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
  return r;
}

// A shuffle mask for two vectors of V: entry j picks element j of the pair
// (the first vector's, then the second's).
template <size_t Bytes>
struct MaskOf;
template <>
struct MaskOf<16> {
  using type = int32_t __attribute__((vector_size(16)));
};
template <>
struct MaskOf<32> {
  using type = int32_t __attribute__((vector_size(32)));
};
template <>
struct MaskOf<64> {
  using type = int32_t __attribute__((vector_size(64)));
};
template <class V>
using Mask = typename MaskOf<sizeof(V)>::type;

// Lane i of the result is lane mask[i] of the concatenation {a, b}: GCC's
// two-vector shuffle. Other compilers (the fuzz builds use clang, whose
// shuffle takes its mask as constant arguments) pick the lanes one by one,
// which gives the same values. A macro, as a function passing wide vectors
// by value would change its calling convention with the instruction set.
#if defined(__clang__)
template <class V>
inline void shuffle_lanes(V& out, const V& a, const V& b, const Mask<V>& mask) {
  constexpr int n = static_cast<int>(kLanes<V>);
  for (int i = 0; i < n; ++i) {
    const int k = static_cast<int>(mask[i]);
    out[i] = k < n ? a[k] : b[k - n];
  }
}
#define TONVEL_FFT_SHUFFLE(a, b, mask)  \
  ({                                    \
    std::remove_cvref_t<decltype(a)> shuffled_{}; \
    shuffle_lanes(shuffled_, a, b, mask); \
    shuffled_;                          \
  })
#else
#define TONVEL_FFT_SHUFFLE(a, b, mask) __builtin_shuffle(a, b, mask)
#endif

// The masks that build each block of four floats of the result from the
// blocks at the same place in two vectors a and b, taking elements `first`
// and `first + 1` of each block: interleaved (a, b, a, b) or as pairs
// (a, a, b, b).
template <class V, class Indices = std::make_index_sequence<kLanes<V>>>
struct BlockMasks;
template <class V, size_t... J>
struct BlockMasks<V, std::index_sequence<J...>> {
  static constexpr int pick(size_t j, int first, bool pairs) {
    const int n = static_cast<int>(kLanes<V>);
    const int at = static_cast<int>(j & ~size_t{3}) + first;
    const int r = static_cast<int>(j & 3);
    const bool from_b = pairs ? r >= 2 : (r & 1) != 0;
    const int second = pairs ? r & 1 : r >> 1;
    return (from_b ? n : 0) + at + second;
  }
  static constexpr Mask<V> kLow{pick(J, 0, false)...};
  static constexpr Mask<V> kHigh{pick(J, 2, false)...};
  static constexpr Mask<V> kPairsLow{pick(J, 0, true)...};
  static constexpr Mask<V> kPairsHigh{pick(J, 2, true)...};
};

// Transposes every block of four floats at the same place of four
// consecutive vectors, x[4g] … x[4g + 3]: afterwards block j of x[4g + r]
// holds element 4j + r of those four vectors, in their order. With four
// lanes this is the whole transpose; wider ones go on across blocks. Built
// from the interleaves and pair picks every instruction set has (unpack,
// shuffle).
template <class V, size_t N>
[[gnu::always_inline]] inline void transpose_blocks(V (&x)[N]) {
  using M = BlockMasks<V>;
#pragma GCC unroll 16
  for (size_t g = 0; g < N; g += 4) {
    const V t0 = TONVEL_FFT_SHUFFLE(x[g], x[g + 1], M::kLow);
    const V t1 = TONVEL_FFT_SHUFFLE(x[g], x[g + 1], M::kHigh);
    const V t2 = TONVEL_FFT_SHUFFLE(x[g + 2], x[g + 3], M::kLow);
    const V t3 = TONVEL_FFT_SHUFFLE(x[g + 2], x[g + 3], M::kHigh);
    x[g] = TONVEL_FFT_SHUFFLE(t0, t2, M::kPairsLow);
    x[g + 1] = TONVEL_FFT_SHUFFLE(t0, t2, M::kPairsHigh);
    x[g + 2] = TONVEL_FFT_SHUFFLE(t1, t3, M::kPairsLow);
    x[g + 3] = TONVEL_FFT_SHUFFLE(t1, t3, M::kPairsHigh);
  }
}

// Transposes the square of kLanes vectors in place: lane j of vector i goes
// to lane i of vector j.
[[gnu::always_inline]] inline void transpose(core::Lanes (&x)[4]) { transpose_blocks(x); }

[[gnu::always_inline]] inline void transpose(core::Lanes8 (&x)[8]) {
  using V = core::Lanes8;
  transpose_blocks(x);
  // Halves: {A0, B0} and {A1, B1}, for x[r] and x[4 + r].
  constexpr Mask<V> kFirstHalves{0, 1, 2, 3, 8, 9, 10, 11};
  constexpr Mask<V> kSecondHalves{4, 5, 6, 7, 12, 13, 14, 15};
#pragma GCC unroll 4
  for (int r = 0; r < 4; ++r) {
    const V a = x[r], b = x[4 + r];
    x[r] = TONVEL_FFT_SHUFFLE(a, b, kFirstHalves);
    x[4 + r] = TONVEL_FFT_SHUFFLE(a, b, kSecondHalves);
  }
}

[[gnu::always_inline]] inline void transpose(core::Lanes16 (&x)[16]) {
  using V = core::Lanes16;
  transpose_blocks(x);
  // A transpose of the four blocks of x[r], x[4 + r], x[8 + r], x[12 + r],
  // two blocks at a time: {A0, A2, B0, B2} and {A1, A3, B1, B3}.
  constexpr Mask<V> kEvenBlocks{0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27};
  constexpr Mask<V> kOddBlocks{4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31};
#pragma GCC unroll 4
  for (int r = 0; r < 4; ++r) {
    const V p = TONVEL_FFT_SHUFFLE(x[r], x[4 + r], kEvenBlocks);
    const V q = TONVEL_FFT_SHUFFLE(x[r], x[4 + r], kOddBlocks);
    const V u = TONVEL_FFT_SHUFFLE(x[8 + r], x[12 + r], kEvenBlocks);
    const V v = TONVEL_FFT_SHUFFLE(x[8 + r], x[12 + r], kOddBlocks);
    x[r] = TONVEL_FFT_SHUFFLE(p, u, kEvenBlocks);
    x[8 + r] = TONVEL_FFT_SHUFFLE(p, u, kOddBlocks);
    x[4 + r] = TONVEL_FFT_SHUFFLE(q, v, kEvenBlocks);
    x[12 + r] = TONVEL_FFT_SHUFFLE(q, v, kOddBlocks);
  }
}

template <class V>
struct Tile {
  V re[kLanes<V>];
  V im[kLanes<V>];
};

// The rows of one tile: row a at middle m starts at (a << top) | (m << T).
template <class V, class F>
[[gnu::always_inline]] inline F* tile_row(F* x, int top, uint32_t a, uint32_t middle) {
  return x + ((static_cast<size_t>(a) << top) | (static_cast<size_t>(middle) << kLaneBits<V>));
}

template <class V>
inline constexpr auto kFlip = [] {
  struct {
    uint32_t at[kLanes<V>];
  } flip{};
  for (uint32_t c = 0; c < kLanes<V>; ++c) flip.at[c] = reversed(c, kLaneBits<V>);
  return flip;
}();

// The twiddles of the first stages, in every lane (re: cos, im: sin).
template <class V>
[[gnu::always_inline]] inline void first_twiddles(Tile<V>& w, const float* cs, const float* sn) {
#pragma GCC unroll 16
  for (size_t j = 1; j < kLanes<V>; ++j) {
    splat(w.re[j], cs[j]);
    splat(w.im[j], sn[j]);
  }
}

// Loads the tile at `middle` and runs the first stages on it with the
// twiddles `w` (cosines in re, sines in im, entries 1 … L − 1): `t` then
// holds the rows of the destination tile in their order.
template <class V>
[[gnu::always_inline]] inline void transform_tile(Tile<V>& t, const float* re, const float* im,
                                                  int top, uint32_t middle, const Tile<V>& w) {
  constexpr size_t L = kLanes<V>;
#pragma GCC unroll 16
  for (uint32_t c = 0; c < L; ++c) {
    const uint32_t a = kFlip<V>.at[c];
    load(t.re[c], tile_row<V>(re, top, a, middle));
    load(t.im[c], tile_row<V>(im, top, a, middle));
  }
#pragma GCC unroll 16
  for (size_t half = 1; half < L; half *= 2) {
#pragma GCC unroll 16
    for (size_t c = 0; c < L; ++c) {
      if ((c & half) != 0) continue;
      const size_t k = half + (c & (half - 1));
      butterfly(t.re[c], t.im[c], t.re[c + half], t.im[c + half], w.re[k], w.im[k]);
    }
  }
  transpose(t.re);
  transpose(t.im);
}

template <class V>
[[gnu::always_inline]] inline void store_tile(float* re, float* im, int top, uint32_t middle,
                                              const Tile<V>& t) {
#pragma GCC unroll 16
  for (uint32_t l = 0; l < kLanes<V>; ++l) {
    const uint32_t a = kFlip<V>.at[l];
    store(tile_row<V>(re, top, a, middle), t.re[l]);
    store(tile_row<V>(im, top, a, middle), t.im[l]);
  }
}

// The bit-reversal permutation together with the first kLaneBits stages,
// for n = 2^bits ≥ kLanes². Write L = kLanes, T = kLaneBits and an index
// as (a, m, c): its top T bits, its middle and its low T bits. Reversal
// sends (a, m, c) to (rev c, rev m, rev a), so the square of L rows of L
// elements at middle m (a tile: row a holds the L contiguous elements
// (a, m, ·)) lands transposed on the tile at rev m. The first T stages
// combine the L elements of one row of the destination, which before the
// transpose lie in one lane across the L vectors of the source rows: they
// run as vertical butterflies on the loaded rows, the same twiddle in every
// lane, and then one transpose stores them in place. `tiles` holds pairs
// (m, rev m) with m ≤ rev m; both tiles of a pair are loaded before either
// is stored.
template <class V>
[[gnu::always_inline]] inline void reverse_and_first_stages(float* re, float* im, int bits,
                                                            const uint32_t* tiles, size_t pairs,
                                                            const float* cs, const float* sn) {
  const int top = bits - kLaneBits<V>;
  Tile<V> w;
  first_twiddles(w, cs, sn);
  for (size_t p = 0; p < 2 * pairs; p += 2) {
    const uint32_t b = tiles[p], rb = tiles[p + 1];
    Tile<V> to_rb;
    transform_tile(to_rb, re, im, top, b, w);
    if (b != rb) {
      Tile<V> to_b;
      transform_tile(to_b, re, im, top, rb, w);
      store_tile(re, im, top, b, to_b);
    }
    store_tile(re, im, top, rb, to_rb);
  }
}

// The whole transform of n = kLanes² (a single tile) in registers: the
// tile's bit reversal, first stages and transpose, then every later stage
// on its rows, and one store. Row R of the array (elements R·L … R·L + L − 1)
// is row rev R of the transposed tile (store_tile puts row l at rev l); the
// stage of span H = L·2^j pairs rows R and R + 2^j (bit j of R clear) with
// the twiddles H + (R mod 2^j)·L onwards, the butterflies of the passes in
// later_stages, so the results are the same. Saves the passes' stores and
// loads of every row, which take a large part of so short a transform.
template <class V>
[[gnu::always_inline]] inline void single_tile(float* re, float* im, const float* cs,
                                               const float* sn) {
  constexpr size_t L = kLanes<V>;
  constexpr int T = kLaneBits<V>;
  Tile<V> w;
  first_twiddles(w, cs, sn);
  Tile<V> t;
  transform_tile(t, re, im, T, 0, w);
#pragma GCC unroll 4
  for (size_t step = 1; step < L; step *= 2) {
    const size_t span = L * step;
#pragma GCC unroll 16
    for (size_t row = 0; row < L; ++row) {
      if ((row & step) != 0) continue;
      const size_t k = span + (row & (step - 1)) * L;
      V wc, ws;
      load(wc, cs + k), load(ws, sn + k);
      const uint32_t a = kFlip<V>.at[row], b = kFlip<V>.at[row + step];
      butterfly(t.re[a], t.im[a], t.re[b], t.im[b], wc, ws);
    }
  }
  store_tile(re, im, T, 0, t);
}

// The S stages of spans half, 2·half … 2^(S−1)·half in one pass, `half` a
// multiple of kLanes: each block of 2^S·half elements is 2^S parts of
// `half`, and the butterflies of these stages at position k touch only the
// k-th element of each part, so they run in registers between one load and
// one store of each part.
template <class V, int S>
[[gnu::always_inline]] inline void stages(float* re, float* im, size_t n, size_t half,
                                          const float* cs, const float* sn) {
  constexpr size_t L = kLanes<V>;
  constexpr size_t kParts = size_t{1} << S;
  for (size_t s = 0; s < n; s += kParts * half) {
    for (size_t k = 0; k < half; k += L) {
      V r[kParts], i[kParts];
#pragma GCC unroll 8
      for (size_t q = 0; q < kParts; ++q) {
        load(r[q], re + s + q * half + k);
        load(i[q], im + s + q * half + k);
      }
#pragma GCC unroll 3
      for (size_t span = 1; span < kParts; span *= 2) {
#pragma GCC unroll 8
        for (size_t q = 0; q < kParts; ++q) {
          if ((q & span) != 0) continue;
          // The stage of span span·half, at position (q mod span)·half + k
          // of its block.
          const size_t w = span * half + (q & (span - 1)) * half + k;
          V wc, ws;
          load(wc, cs + w), load(ws, sn + w);
          butterfly(r[q], i[q], r[q + span], i[q + span], wc, ws);
        }
      }
#pragma GCC unroll 8
      for (size_t q = 0; q < kParts; ++q) {
        store(re + s + q * half + k, r[q]);
        store(im + s + q * half + k, i[q]);
      }
    }
  }
}

// Three stages in one pass keep sixteen vectors and their twiddles live,
// which pays only with the 32 registers of AVX-512; with 16 the spills cost
// more than a pass saves.
template <class V>
inline constexpr bool kThreeStagePasses = kLanes<V> == 16;

// Every stage from span kLanes on, for n ≥ 2·kLanes, in as few passes as
// the registers allow: three stages at a time where that pays, then two at
// a time, the last one alone only when it is left over.
template <class V>
[[gnu::always_inline]] inline void later_stages(float* re, float* im, size_t n, const float* cs,
                                                const float* sn) {
  size_t half = kLanes<V>;
  auto left = std::countr_zero(n / half);
  if constexpr (kThreeStagePasses<V>) {
    // Four stages go as two pairs rather than three and one.
    for (; left >= 3 && left != 4; left -= 3, half *= 8) stages<V, 3>(re, im, n, half, cs, sn);
  }
  for (; left >= 2; left -= 2, half *= 4) stages<V, 2>(re, im, n, half, cs, sn);
  if (left == 1) stages<V, 1>(re, im, n, half, cs, sn);
}

}  // namespace tonvel_dsp::analysis::fft::passes
