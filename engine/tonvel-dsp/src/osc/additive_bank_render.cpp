// AdditiveBank's block rendering. tick() adds each partial's sine to one
// running sum, a chain of dependent additions as long as the bank. Here W
// samples are rendered at once: W partials at a time are rotated W times in
// the lanes of one vector (lane j holds partial i + j), the W vectors of
// their sines, one per sample, are transposed so that each holds one
// partial's sines of the W samples, and those are added in partial order to
// a vector of W sums, one per sample. Each partial's rotation and each
// sample's sum are the operations of tick() in its order. Baseline
// processors use four lanes, AVX2 eight and AVX-512 sixteen; a bank's last
// partials go in a vector of half the width where enough are left, the
// rest one at a time.

#include "additive_bank_render.hpp"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "analysis/fft/passes.hpp"
#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_dsp::osc {

namespace {

using core::Lanes, core::Lanes8, core::Lanes16, core::SimdLevel;
using analysis::fft::passes::transpose;
// Vectors move by reference: passing an eight-float vector by value would
// depend on the instruction set of the function it crosses (lanes.hpp).
using analysis::fft::passes::load;
using analysis::fft::passes::store;

// Groups of partials stepped side by side (see add_groups).
constexpr uint32_t kGroupsAtOnce = 3;


// G groups of W = lanes of V partials from partial i, for W samples: each
// group's sines added to `sum` in partial order. A step of a partial's
// rotation waits on the one before, so G groups are stepped side by side to
// keep the processor busy.
template <class V, uint32_t G>
[[gnu::always_inline]] inline void add_groups(AdditiveBank& b, uint32_t i, V& sum) {
  constexpr uint32_t W = sizeof(V) / sizeof(float);
  V re[G], im[G], c[G], s[G], d[G];
  V sines[G][W];
#pragma GCC unroll 4
  for (uint32_t g = 0; g < G; ++g) {
    const uint32_t at = i + g * W;
    load(re[g], &b.re[at]);
    load(im[g], &b.im[at]);
    load(c[g], &b.cos[at]);
    load(s[g], &b.sin[at]);
    load(d[g], &b.decay[at]);
  }
#pragma GCC unroll 16
  for (uint32_t t = 0; t < W; ++t) {
#pragma GCC unroll 4
    for (uint32_t g = 0; g < G; ++g) {
      sines[g][t] = im[g];
      const V r = re[g];
      const V m = im[g];
      re[g] = d[g] * (r * c[g] - m * s[g]);
      im[g] = d[g] * (m * c[g] + r * s[g]);
    }
  }
#pragma GCC unroll 4
  for (uint32_t g = 0; g < G; ++g) {
    const uint32_t at = i + g * W;
    store(&b.re[at], re[g]);
    store(&b.im[at], im[g]);
    transpose(sines[g]);
#pragma GCC unroll 16
    for (uint32_t k = 0; k < W; ++k) sum = sum + sines[g][k];
  }
}

// One group of w = lanes of H partials from partial i, for the 2·w samples
// of sums: the first w samples' sines added to sums[0, w), the others' to
// sums[w, 2w), each in partial order. The tail of a bank rendered with
// vectors of 2·w lanes.
template <class H>
[[gnu::always_inline]] inline void add_half_group(AdditiveBank& b, uint32_t i, float* sums) {
  constexpr uint32_t w = sizeof(H) / sizeof(float);
  H re, im, c, s, d;
  load(re, &b.re[i]);
  load(im, &b.im[i]);
  load(c, &b.cos[i]);
  load(s, &b.sin[i]);
  load(d, &b.decay[i]);
#pragma GCC unroll 2
  for (uint32_t half = 0; half < 2; ++half) {
    H sines[w];
#pragma GCC unroll 16
    for (uint32_t t = 0; t < w; ++t) {
      sines[t] = im;
      const H r = re;
      const H m = im;
      re = d * (r * c - m * s);
      im = d * (m * c + r * s);
    }
    transpose(sines);
    H sum;
    load(sum, sums + half * w);
#pragma GCC unroll 16
    for (uint32_t k = 0; k < w; ++k) sum = sum + sines[k];
    store(sums + half * w, sum);
  }
  store(&b.re[i], re);
  store(&b.im[i], im);
}

// No narrower vector: the tail goes one partial at a time.
struct NoHalf {};

// W = lanes of V samples into out: the whole groups of W partials in
// vectors, then a group of W / 2 in vectors of H if that many are left,
// then the last partials one at a time.
template <class V, class H>
[[gnu::always_inline]] inline void render_samples(AdditiveBank& b, float* out) {
  constexpr uint32_t W = sizeof(V) / sizeof(float);
  constexpr uint32_t G = kGroupsAtOnce;
  const uint32_t count = b.count;
  uint32_t whole = count - count % W;
  V sum{};
  uint32_t i = 0;
  for (; i + G * W <= whole; i += G * W) add_groups<V, G>(b, i, sum);
  for (; i < whole; i += W) add_groups<V, 1>(b, i, sum);
  float sums[W];
  store(sums, sum);
  if constexpr (!std::is_same_v<H, NoHalf>) {
    if (count - whole >= W / 2) {
      add_half_group<H>(b, whole, sums);
      whole += W / 2;
    }
  }
  for (i = whole; i < count; ++i) {
    float r = b.re[i];
    float m = b.im[i];
    const float c = b.cos[i];
    const float s = b.sin[i];
    const float d = b.decay[i];
    for (uint32_t t = 0; t < W; ++t) {
      sums[t] += m;
      const float r0 = r;
      r = d * (r0 * c - m * s);
      m = d * (m * c + r0 * s);
    }
    b.re[i] = r;
    b.im[i] = m;
  }
  std::memcpy(out, sums, sizeof sums);
}

template <class V, class H>
[[gnu::always_inline]] inline void render_all(AdditiveBank& b, std::span<float> out) {
  constexpr size_t W = sizeof(V) / sizeof(float);
  size_t t = 0;
  for (; t + W <= out.size(); t += W) render_samples<V, H>(b, out.data() + t);
  for (; t < out.size(); ++t) out[t] = b.tick();
}

void render_baseline(AdditiveBank& b, std::span<float> out) { render_all<Lanes, NoHalf>(b, out); }

[[gnu::target("avx2")]] void render_avx2(AdditiveBank& b, std::span<float> out) {
  render_all<Lanes8, Lanes>(b, out);
}

[[gnu::target("avx512f")]] void render_avx512(AdditiveBank& b, std::span<float> out) {
  render_all<Lanes16, Lanes8>(b, out);
}

}  // namespace

void render_additive(AdditiveBank& bank, std::span<float> out, SimdLevel level) {
  if (level >= SimdLevel::Avx512) {
    render_avx512(bank, out);
  } else if (level >= SimdLevel::Avx2) {
    render_avx2(bank, out);
  } else {
    render_baseline(bank, out);
  }
}

void AdditiveBank::render(std::span<float> out) {
  render_additive(*this, out, core::best_simd_level());
}

}  // namespace tonvel_dsp::osc
