/*
 * Runs an in-place forward radix-2 FFT of a power-of-two size on separate real and imaginary
 * arrays. The constructor picks one of four paths from n and the SIMD level: tiles of 16, 8 or 4
 * lanes, or plain swaps for sizes too small for any tile. It then precomputes the bit-reversal
 * plan for that path and a twiddle table laid out by stage. forward only dispatches to the chosen
 * path, each one compiled for its own instruction set.
 */
#include "tonvel_dsp/analysis/fft/fft.hpp"

#include <bit>
#include <cmath>
#include <utility>

#include "analysis/fft/passes.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_base/fault.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_dsp::analysis::fft {

namespace {

using core::Lanes;
using core::Lanes16;
using core::Lanes8;
using core::SimdLevel;

// Sizes below a tile of four (2, 4 and 8): the swaps, the first stages
// one float at a time, the rest (of n = 8) in vectors of four.
void forward_small(float* re, float* im, size_t n, const std::vector<uint32_t>& swaps,
                   const float* cs, const float* sn) {
  // swaps_ holds pairs (i, rev i) with i < rev i, so each exchange happens once and the
  // permutation is done in place.
  for (size_t p = 0; p < swaps.size(); p += 2) {
    std::swap(re[swaps[p]], re[swaps[p + 1]]);
    std::swap(im[swaps[p]], im[swaps[p + 1]]);
  }
  // With n = 2 there is only the stage of span 1.
  if (n == 2) {
    passes::stages<float, 1>(re, im, n, 1, cs, sn);
    return;
  }
  // Spans 1 and 2 run in one pass. For n = 8, later_stages then runs span 4; for n = 4, n / 4 has
  // no trailing zeros, so it runs nothing.
  passes::stages<float, 2>(re, im, n, 1, cs, sn);
  passes::later_stages<Lanes>(re, im, n, cs, sn);
}

// The tile paths, one per instruction set: everything they run is inlined
// into them and compiled for it.
template <class V>
[[gnu::always_inline]] inline void forward_tiles(float* re, float* im, size_t n, int bits,
                                                 const std::vector<uint32_t>& tiles,
                                                 const float* cs, const float* sn) {
  // When n is exactly one tile (kLanes² points), single_tile does the whole transform in
  // registers.
  if (bits == 2 * passes::kLaneBits<V>) {
    passes::single_tile<V>(re, im, cs, sn);
    return;
  }
  passes::reverse_and_first_stages<V>(re, im, bits, tiles.data(), tiles.size() / 2, cs, sn);
  passes::later_stages<V>(re, im, n, cs, sn);
}

void forward_tiles4(float* re, float* im, size_t n, int bits, const std::vector<uint32_t>& tiles,
                    const float* cs, const float* sn) {
  forward_tiles<Lanes>(re, im, n, bits, tiles, cs, sn);
}

[[gnu::target("avx2")]] void forward_tiles8(float* re, float* im, size_t n, int bits,
                                            const std::vector<uint32_t>& tiles, const float* cs,
                                            const float* sn) {
  forward_tiles<Lanes8>(re, im, n, bits, tiles, cs, sn);
}

[[gnu::target("avx512f")]] void forward_tiles16(float* re, float* im, size_t n, int bits,
                                               const std::vector<uint32_t>& tiles,
                                               const float* cs, const float* sn) {
  forward_tiles<Lanes16>(re, im, n, bits, tiles, cs, sn);
}

// The widest tiles that the level runs and n holds (a tile is a square of
// vectors).
template <class V>
bool fits(size_t n, SimdLevel level, SimdLevel needed) {
  // A tile path needs the requested level, CPU support for it, and n ≥ kLanes². For example, n =
  // 64 at Avx512 fails the 16-lane test (which needs 256) but fits 8 lanes, if AVX2 is supported.
  return level >= needed && core::simd_level_supported(needed) &&
         std::countr_zero(n) >= 2 * passes::kLaneBits<V>;
}

}  // namespace

Fft::Fft(size_t n) : Fft(n, core::best_simd_level()) {}

Fft::Fft(size_t n, SimdLevel level) : n_(n) {
  if (n < kMinSize || n > kMaxSize || !std::has_single_bit(n)) {
    tonvel_base::internal_fault("FFT size must be a power of two in [2, 65536]");
  }
  bits_ = std::countr_zero(n);
  if (fits<Lanes16>(n, level, SimdLevel::Avx512)) {
    path_ = Path::Tiles16;
  } else if (fits<Lanes8>(n, level, SimdLevel::Avx2)) {
    path_ = Path::Tiles8;
  } else if (fits<Lanes>(n, level, SimdLevel::Baseline)) {
    path_ = Path::Tiles4;
  }
  // Fixed points (i == r) are skipped, and i < r keeps each pair from being listed twice.
  if (path_ == Path::Swaps) {
    for (size_t i = 0; i < n; ++i) {
      const uint32_t r = passes::reversed(static_cast<uint32_t>(i), bits_);
      if (i < r) {
        swaps_.push_back(static_cast<uint32_t>(i));
        swaps_.push_back(r);
      }
    }
  } else {
    const int tile_bits = path_ == Path::Tiles16  ? passes::kLaneBits<Lanes16>
                          : path_ == Path::Tiles8 ? passes::kLaneBits<Lanes8>
                                                  : passes::kLaneBits<Lanes>;
    // middle is the number of index bits between the top and low tile bits. For example, n = 256
    // with 4 lanes gives bits 8 and middle 4, so 16 tiles. b ≤ rb keeps self-reversed tiles,
    // because every tile still needs its first stages.
    const int middle = bits_ - 2 * tile_bits;
    for (uint32_t b = 0; b < (1u << middle); ++b) {
      const uint32_t rb = passes::reversed(b, middle);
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
    const double angle = -tonvel_base::kTwoPi * static_cast<double>(k) / static_cast<double>(n);
    full_cos[k] = static_cast<float>(std::cos(angle));
    full_sin[k] = static_cast<float>(std::sin(angle));
  }
  cos_.assign(n, 0.0f);
  sin_.assign(n, 0.0f);
  // The stage of span half reads cos_[half … 2·half − 1] contiguously, so twiddles can be loaded
  // as vectors; entry 0 stays unused. For n = 8: cos_[4..7] = full[0..3], cos_[2..3] = full[0],
  // full[2], cos_[1] = full[0].
  for (size_t half = 1; half < n; half <<= 1) {
    const size_t stride = n / (2 * half);
    for (size_t k = 0; k < half; ++k) {
      cos_[half + k] = full_cos[k * stride];
      sin_[half + k] = full_sin[k * stride];
    }
  }
}

void Fft::forward(std::span<float> re, std::span<float> im) const {
  if (re.size() != n_ || im.size() != n_) {
    tonvel_base::internal_fault("assertion failed: re.len() == n && im.len() == n");
  }
  float* r = re.data();
  float* i = im.data();
  const float* cs = cos_.data();
  const float* sn = sin_.data();
  // The instruction-set checks were made at construction, so calling the AVX2 or AVX-512 functions
  // here relies on path_.
  switch (path_) {
    case Path::Tiles16:
      forward_tiles16(r, i, n_, bits_, tiles_, cs, sn);
      return;
    case Path::Tiles8:
      forward_tiles8(r, i, n_, bits_, tiles_, cs, sn);
      return;
    case Path::Tiles4:
      forward_tiles4(r, i, n_, bits_, tiles_, cs, sn);
      return;
    case Path::Swaps:
      forward_small(r, i, n_, swaps_, cs, sn);
      return;
  }
}

}  // namespace tonvel_dsp::analysis::fft
