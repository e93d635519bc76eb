#pragma once
// The taps of several voices' lines loaded by one hardware gather per tap
// instead of a load per lane: the gather reads every lane from one base
// with a signed 32-bit index in floats, so the lines are addressed from the
// first voice's line, and a group whose lines lie farther apart than that
// reaches (never seen in practice: they are blocks of one heap) is read
// lane by lane instead. The samples are the same; only the loads differ.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engines/bowed/player_lines.hpp"

namespace tonvel_instruments::engines::bowed {

// Offsets from `base` of the lines of G voices of N players, in floats, by
// lane (lane l: lines[l / N]; lanes from N * G on: 0, reading base's first
// floats); false if a line's floats are not all within a signed 32-bit
// index of base.
template <size_t N, size_t G, class I>
bool gather_offsets(I& offset, const float* base, const PlayerLines* const (&lines)[G]) {
  offset = I{};
  for (size_t g = 0; g < G; ++g) {
    const auto& samples = lines[g]->samples;
    const int64_t from = static_cast<int64_t>(reinterpret_cast<uintptr_t>(samples.data()) -
                                              reinterpret_cast<uintptr_t>(base)) /
                         static_cast<int64_t>(sizeof(float));
    const int64_t to = from + static_cast<int64_t>(samples.size());
    if (from < INT32_MIN || to > INT32_MAX) return false;
    for (size_t h = 0; h < N; ++h) offset[g * N + h] = static_cast<uint32_t>(from);
  }
  return true;
}

template <class V>
struct GatherTaps;

// load is built for the instruction set of the gather (AVX2 for eight
// lanes, AVX-512 for sixteen) and may only be called inside a render built
// for it, where the compiler inlines it once the helpers around it are
// inlined (the helpers are built for the baseline, and an always-inlined
// AVX-512 function can't go into them).

template <>
struct GatherTaps<tonvel_dsp::core::Lanes8> {
  using V = tonvel_dsp::core::Lanes8;
  const float* base;
  IndexOf<V> offset;

  [[gnu::target("avx2")]] void load(V& a, V& b, const IndexOf<V>& at_a,
                                    const IndexOf<V>& at_b) const {
    const IndexOf<V> ia = offset + at_a, ib = offset + at_b;
    __m256i i;
    std::memcpy(&i, &ia, sizeof i);
    const __m256 ra = _mm256_i32gather_ps(base, i, 4);
    std::memcpy(&i, &ib, sizeof i);
    const __m256 rb = _mm256_i32gather_ps(base, i, 4);
    std::memcpy(&a, &ra, sizeof a);
    std::memcpy(&b, &rb, sizeof b);
  }
};

template <>
struct GatherTaps<tonvel_dsp::core::Lanes16> {
  using V = tonvel_dsp::core::Lanes16;
  const float* base;
  IndexOf<V> offset;

  [[gnu::target("avx512f")]] void load(V& a, V& b, const IndexOf<V>& at_a,
                                       const IndexOf<V>& at_b) const {
    const IndexOf<V> ia = offset + at_a, ib = offset + at_b;
    __m512i i;
    std::memcpy(&i, &ia, sizeof i);
    const __m512 ra = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), 0xFFFF, i, base, 4);
    std::memcpy(&i, &ib, sizeof i);
    const __m512 rb = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), 0xFFFF, i, base, 4);
    std::memcpy(&a, &ra, sizeof a);
    std::memcpy(&b, &rb, sizeof b);
  }
};

}  // namespace tonvel_instruments::engines::bowed
