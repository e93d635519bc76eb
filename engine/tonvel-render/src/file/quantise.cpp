// Quantising floats to PCM integers, for each instruction set.

#include "file/quantise.hpp"

#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "tonvel_dsp/core/lanes.hpp"

namespace tonvel_render::file {
namespace {

// SplitMix64's output mix, in place on one state or on a vector of them.
template <class U>
[[gnu::always_inline]] inline void split_mix(U& z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z = z ^ (z >> 31);
}

// A uniform number in [0, 1) from the top 53 bits.
double uniform(uint64_t z) {
  split_mix(z);
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// std::round without the library call, for the integers a sample becomes:
// below 2^52 a double's whole part fits an int64 and its fraction y - t is
// exact, so a tie goes away from zero as std::round takes it. A zero may
// lose its sign, which no integer keeps.
double round_to_whole(double y) {
  if (!(std::fabs(y) < 0x1.0p52)) return std::round(y);
  const double t = static_cast<double>(static_cast<int64_t>(y));
  const double f = y - t;
  return f >= 0.5 ? t + 1.0 : f <= -0.5 ? t - 1.0 : t;
}

int32_t quantise_one(float x, QuantiseRun& run) {
  if (!std::isfinite(x)) {
    ++run.nonfinite;
    return 0;
  }
  double y = static_cast<double>(x) * run.scale;
  if (run.dither) {
    const double u1 = uniform(run.state + kDitherStep);
    const double u2 = uniform(run.state + 2 * kDitherStep);
    run.state += 2 * kDitherStep;
    y += (u1 - 0.5) + (u2 - 0.5);
  }
  const double lowest = -run.scale;
  const double highest = run.scale - 1.0;
  double r = round_to_whole(y);
  if (r < lowest || r > highest) {
    ++run.clipped;
    r = r < lowest ? lowest : highest;
  }
  return static_cast<int32_t>(r);
}

void quantise_scalar(const float* in, size_t count, int32_t* out, QuantiseRun& run) {
  for (size_t i = 0; i < count; ++i) out[i] = quantise_one(in[i], run);
}

// The vector types of N consecutive samples: the floats read, their bits,
// the integers written, the dither states, the doubles the samples become
// and a 64-bit count per lane; and the whole part of each double (rounded toward
// zero), built for the instruction set of its width. That may only be
// called inside a loop built for it, where the compiler inlines it once
// quantise_lanes is inlined (an always-inlined AVX function can't go into
// quantise_lanes itself, which is built for the baseline).
struct Lanes4 {
  using F = float __attribute__((vector_size(16)));
  using W = uint32_t __attribute__((vector_size(16)));
  using I = int32_t __attribute__((vector_size(16)));
  using U = uint64_t __attribute__((vector_size(32)));
  using M = int64_t __attribute__((vector_size(32)));
  using D = double __attribute__((vector_size(32)));

  [[gnu::target("avx2")]] static void truncate(D& y) {
    y = _mm256_round_pd(y, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  }
};

struct Lanes8 {
  using F = float __attribute__((vector_size(32)));
  using W = uint32_t __attribute__((vector_size(32)));
  using I = int32_t __attribute__((vector_size(32)));
  using U = uint64_t __attribute__((vector_size(64)));
  using M = int64_t __attribute__((vector_size(64)));
  using D = double __attribute__((vector_size(64)));

  [[gnu::target("avx512f")]] static void truncate(D& y) {
    // The masked form: the plain one reads an undefined source GCC warns of.
    y = _mm512_mask_roundscale_pd(y, 0xFF, y, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  }
};

// The bits of one vector as another of the same size. std::bit_cast would
// return the vector from a function built for the baseline.
template <class From, class To>
[[gnu::always_inline]] inline void copy_bits(const From& from, To& to) {
  static_assert(sizeof(From) == sizeof(To));
  std::memcpy(&to, &from, sizeof to);
}

// The top 53 bits of each mixed state as a uniform number in [0, 1). They
// become a double exactly without a 64-bit conversion instruction: their
// upper 21 and lower 32 bits are put into the mantissas of 2^84 and 2^52,
// the offsets subtracted and the exact sum taken.
template <class L>
[[gnu::always_inline]] inline void uniform_lanes(const typename L::U& z, typename L::D& u) {
  using U = typename L::U;
  using D = typename L::D;
  U top = z;
  split_mix(top);
  top >>= 11;
  D high;
  D low;
  copy_bits((top >> 32) | 0x4530000000000000ull, high);
  copy_bits((top & 0xFFFFFFFFull) | 0x4330000000000000ull, low);
  u = ((high - 0x1.00000001p84) + low) * 0x1.0p-53;
}

// N consecutive samples side by side. A lane's whole part and
// fraction give round_to_whole's value at every magnitude (from 2^52 up the
// fraction is 0 and the value already whole). A group of N with a NaN or
// an infinity goes sample by sample, so the dither steps only for the
// finite ones there.
template <class L>
[[gnu::always_inline]] inline void quantise_lanes(const float* in, size_t count, int32_t* out,
                                                  QuantiseRun& run) {
  using F = typename L::F;
  using W = typename L::W;
  using I = typename L::I;
  using U = typename L::U;
  using M = typename L::M;
  using D = typename L::D;
  constexpr size_t N = sizeof(F) / sizeof(float);

  const double lowest = -run.scale;
  const double highest = run.scale - 1.0;
  // Lane j draws the stream's steps 2j + 1 and 2j + 2 past the state.
  U first{};
  U second{};
  for (size_t j = 0; j < N; ++j) {
    first[j] = (2 * j + 1) * kDitherStep;
    second[j] = (2 * j + 2) * kDitherStep;
  }

  // Locals, so that the stores of the integers need not be taken to reach
  // them.
  const bool dither = run.dither;
  uint64_t state = run.state;
  M clips{};
  const M one = M{} + 1;
  const M zero{};
  size_t i = 0;
  for (; i + N <= count; i += N) {
    F x;
    std::memcpy(&x, in + i, sizeof x);
    W bits;
    copy_bits(x, bits);
    if (tonvel_dsp::core::any_lane_of((bits & 0x7F800000u) == 0x7F800000u)) {
      run.state = state;
      quantise_scalar(in + i, N, out + i, run);
      state = run.state;
      continue;
    }
    D y = __builtin_convertvector(x, D) * run.scale;
    if (dither) {
      const U base = state + U{};
      D u1;
      D u2;
      uniform_lanes<L>(base + first, u1);
      uniform_lanes<L>(base + second, u2);
      state += 2 * N * kDitherStep;
      y += (u1 - 0.5) + (u2 - 0.5);
    }
    D t = y;
    L::truncate(t);
    const D f = y - t;
    D r = f >= 0.5 ? t + 1.0 : f <= -0.5 ? t - 1.0 : t;
    // Counted and clamped by selects: GCC 12 builds a comparison kept as
    // a vector of 64-bit masks lane by lane in scalar code for AVX-512.
    clips += r < lowest ? one : zero;
    clips += r > highest ? one : zero;
    r = r < lowest ? lowest : r;
    r = r > highest ? highest : r;
    const I whole = __builtin_convertvector(r, I);
    std::memcpy(out + i, &whole, sizeof whole);
  }
  run.state = state;
  for (size_t j = 0; j < N; ++j) run.clipped += static_cast<uint64_t>(clips[j]);
  quantise_scalar(in + i, count - i, out + i, run);
}

[[gnu::target("avx2")]] void quantise_avx2(const float* in, size_t count, int32_t* out,
                                           QuantiseRun& run) {
  quantise_lanes<Lanes4>(in, count, out, run);
}

[[gnu::target("avx512f")]] void quantise_avx512(const float* in, size_t count, int32_t* out,
                                                QuantiseRun& run) {
  quantise_lanes<Lanes8>(in, count, out, run);
}

}  // namespace

void quantise_run(std::span<const float> in, int32_t* out, QuantiseRun& run,
                  tonvel_dsp::core::SimdLevel level) {
  switch (level) {
    case tonvel_dsp::core::SimdLevel::Avx512: return quantise_avx512(in.data(), in.size(), out, run);
    case tonvel_dsp::core::SimdLevel::Avx2: return quantise_avx2(in.data(), in.size(), out, run);
    case tonvel_dsp::core::SimdLevel::Baseline: break;
  }
  quantise_scalar(in.data(), in.size(), out, run);
}

}  // namespace tonvel_render::file
