#include "tonvel_dsp/analysis/fft/fft.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

#include "core/lanes.hpp"
#include "tonvel_base/fault.hpp"

namespace tonvel_dsp::analysis::fft {

namespace {

// The low `bits` bits of i in reverse order.
constexpr uint32_t reversed(uint32_t i, int bits) {
  uint32_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
  return r;
}

}  // namespace

Fft::Fft(size_t n) : n_(n) {
  if (n < kMinSize || n > kMaxSize || !std::has_single_bit(n)) {
    tonvel_base::internal_fault("FFT size must be a power of two in [2, 65536]");
  }
  bits_ = std::countr_zero(n);
  if (n < kTiledFrom) {
    for (size_t i = 0; i < n; ++i) {
      const uint32_t r = reversed(static_cast<uint32_t>(i), bits_);
      if (i < r) {
        swaps_.push_back(static_cast<uint32_t>(i));
        swaps_.push_back(r);
      }
    }
  } else {
    const int middle = bits_ - 2 * kTileBits;
    for (uint32_t b = 0; b < (1u << middle); ++b) {
      const uint32_t rb = reversed(b, middle);
      if (b <= rb) {
        tiles_.push_back(b);
        tiles_.push_back(rb);
      }
    }
  }
  // Entry k of the full table is cos/sin(-2πk/n); the stage of span `half`
  // uses every (n / 2·half)-th entry.
  std::vector<float> full_cos(n / 2), full_sin(n / 2);
  for (size_t k = 0; k < n / 2; ++k) {
    const double angle = -6.283185307179586 * static_cast<double>(k) / static_cast<double>(n);
    full_cos[k] = static_cast<float>(std::cos(angle));
    full_sin[k] = static_cast<float>(std::sin(angle));
  }
  cos_.assign(n, 0.0f);
  sin_.assign(n, 0.0f);
  for (size_t half = 1; half < n; half <<= 1) {
    const size_t stride = n / (2 * half);
    for (size_t k = 0; k < half; ++k) {
      cos_[half + k] = full_cos[k * stride];
      sin_[half + k] = full_sin[k * stride];
    }
  }
}

namespace {

using core::Lanes;
constexpr size_t kWidth = core::kLaneCount;
constexpr auto load = core::load_lanes;
constexpr auto store = core::store_lanes;

// One butterfly: t = w·x[b]; x[b] = x[a] − t; x[a] = x[a] + t. Every output
// of the transform is a chain of these in a fixed order; the loops below
// only choose how many of them run between loads and stores.
template <typename T>
inline void butterfly(T& ar, T& ai, T& br, T& bi, T c, T s) {
  const T tr = c * br - s * bi;
  const T ti = s * br + c * bi;
  br = ar - tr;
  bi = ai - ti;
  ar = ar + tr;
  ai = ai + ti;
}

// The stages of span 1 and 2 together, on each group of four elements.
void first_two_stages(float* re, float* im, size_t n, const float* cs, const float* sn) {
  const float c1 = cs[1], s1 = sn[1];
  const float c20 = cs[2], s20 = sn[2], c21 = cs[3], s21 = sn[3];
  for (size_t g = 0; g < n; g += 4) {
    float r0 = re[g], r1 = re[g + 1], r2 = re[g + 2], r3 = re[g + 3];
    float i0 = im[g], i1 = im[g + 1], i2 = im[g + 2], i3 = im[g + 3];
    butterfly(r0, i0, r1, i1, c1, s1);
    butterfly(r2, i2, r3, i3, c1, s1);
    butterfly(r0, i0, r2, i2, c20, s20);
    butterfly(r1, i1, r3, i3, c21, s21);
    re[g] = r0, re[g + 1] = r1, re[g + 2] = r2, re[g + 3] = r3;
    im[g] = i0, im[g + 1] = i1, im[g + 2] = i2, im[g + 3] = i3;
  }
}

// One stage of span `half`, a multiple of kWidth.
void one_stage(float* re, float* im, size_t n, size_t half, const float* cs, const float* sn) {
  for (size_t s = 0; s < n; s += 2 * half) {
    for (size_t k = 0; k < half; k += kWidth) {
      const size_t a = s + k, b = a + half;
      Lanes ar = load(re + a), ai = load(im + a), br = load(re + b), bi = load(im + b);
      butterfly(ar, ai, br, bi, load(cs + half + k), load(sn + half + k));
      store(re + a, ar), store(im + a, ai), store(re + b, br), store(im + b, bi);
    }
  }
}

// The stages of span `half` and 2·half in one pass: each block of 4·half
// elements is four quarters q0 … q3, and the butterflies of both stages at
// position k touch only q0[k] … q3[k], so they run in registers. `half` is
// a multiple of kWidth.
void two_stages(float* re, float* im, size_t n, size_t half, const float* cs, const float* sn) {
  for (size_t s = 0; s < n; s += 4 * half) {
    for (size_t k = 0; k < half; k += kWidth) {
      const size_t q0 = s + k, q1 = q0 + half, q2 = q1 + half, q3 = q2 + half;
      Lanes r0 = load(re + q0), r1 = load(re + q1), r2 = load(re + q2), r3 = load(re + q3);
      Lanes i0 = load(im + q0), i1 = load(im + q1), i2 = load(im + q2), i3 = load(im + q3);
      const Lanes wc = load(cs + half + k), ws = load(sn + half + k);
      butterfly(r0, i0, r1, i1, wc, ws);
      butterfly(r2, i2, r3, i3, wc, ws);
      butterfly(r0, i0, r2, i2, load(cs + 2 * half + k), load(sn + 2 * half + k));
      butterfly(r1, i1, r3, i3, load(cs + 3 * half + k), load(sn + 3 * half + k));
      store(re + q0, r0), store(re + q1, r1), store(re + q2, r2), store(re + q3, r3);
      store(im + q0, i0), store(im + q1, i1), store(im + q2, i2), store(im + q3, i3);
    }
  }
}

}  // namespace

void Fft::reverse_bits(float* x) const {
  for (size_t p = 0; p < swaps_.size(); p += 2) std::swap(x[swaps_[p]], x[swaps_[p + 1]]);
  if (tiles_.empty()) return;
  constexpr uint32_t kSide = 1u << kTileBits;
  constexpr auto kFlip = [] {
    std::array<uint32_t, kSide> flip{};
    for (uint32_t c = 0; c < kSide; ++c) flip[c] = reversed(c, kTileBits);
    return flip;
  }();
  // The element at (a, b, c) goes to (flip c, rb, flip a) and back, so tile
  // rb receives tile b transposed and flipped, and the reverse. Both tiles
  // are read into local copies first: the rows of a tile lie 2^(bits - 4)
  // floats apart, on the same cache set, and element-wise swaps across
  // them would miss on nearly every access.
  const int top = bits_ - kTileBits;  // shift of the top bits
  float from_b[kSide][kSide], from_rb[kSide][kSide];
  const auto row = [&](uint32_t a, uint32_t middle) {
    return x + ((static_cast<size_t>(a) << top) | (static_cast<size_t>(middle) << kTileBits));
  };
  for (size_t t = 0; t < tiles_.size(); t += 2) {
    const uint32_t b = tiles_[t], rb = tiles_[t + 1];
    for (uint32_t a = 0; a < kSide; ++a) {
      std::copy_n(row(a, b), kSide, from_b[a]);
      std::copy_n(row(a, rb), kSide, from_rb[a]);
    }
    for (uint32_t a = 0; a < kSide; ++a) {
      float* to_rb = row(a, rb);
      float* to_b = row(a, b);
      for (uint32_t c = 0; c < kSide; ++c) {
        to_rb[c] = from_b[kFlip[c]][kFlip[a]];
        to_b[c] = from_rb[kFlip[c]][kFlip[a]];
      }
    }
  }
}

void Fft::forward(std::span<float> re, std::span<float> im) const {
  if (re.size() != n_ || im.size() != n_) {
    tonvel_base::internal_fault("assertion failed: re.len() == n && im.len() == n");
  }
  float* r = re.data();
  float* i = im.data();
  reverse_bits(r);
  reverse_bits(i);
  const float* cs = cos_.data();
  const float* sn = sin_.data();
  if (n_ == 2) {
    butterfly(r[0], i[0], r[1], i[1], cs[1], sn[1]);
    return;
  }
  first_two_stages(r, i, n_, cs, sn);
  size_t half = 4;
  for (; 4 * half <= n_; half *= 4) two_stages(r, i, n_, half, cs, sn);
  if (2 * half <= n_) one_stage(r, i, n_, half, cs, sn);
}

}  // namespace tonvel_dsp::analysis::fft
