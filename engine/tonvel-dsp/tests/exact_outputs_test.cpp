// Bit-exact outputs of the FFT and of the effects whose inner loops are
// tuned for speed. Render hashes and goldens depend on every bit of these
// results, so a faster loop must give exactly the same floats: the FFT is
// compared with a plain radix-2 transform doing the same operations, and the
// effects with output hashes recorded from their straightforward per-sample
// forms.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tonvel_dsp/core/simd_level.hpp"
#include "effect_registry_support.hpp"
#include "tonvel_dsp/analysis/fft/fft.hpp"

namespace {

using tonvel_dsp::analysis::fft::Fft;

// The transform written the plain way: the bit-reversal swaps, then for
// each stage, block and k one butterfly with the twiddle read at k·stride
// from full-size tables.
void reference_fft(std::vector<float>& re, std::vector<float>& im) {
  const size_t n = re.size();
  const int bits = std::countr_zero(n);
  std::vector<float> c(n / 2), s(n / 2);
  for (size_t k = 0; k < n / 2; ++k) {
    const double angle = -6.283185307179586 * static_cast<double>(k) / static_cast<double>(n);
    c[k] = static_cast<float>(std::cos(angle));
    s[k] = static_cast<float>(std::sin(angle));
  }
  for (size_t i = 0; i < n; ++i) {
    size_t j = 0;
    for (int b = 0; b < bits; ++b) j |= ((i >> b) & 1u) << (bits - 1 - b);
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const size_t half = len / 2, stride = n / len;
    for (size_t b = 0; b < n; b += len) {
      for (size_t k = 0; k < half; ++k) {
        const float wr = c[k * stride], wi = s[k * stride];
        const size_t p = b + k, q = b + half + k;
        const float tr = wr * re[q] - wi * im[q];
        const float ti = wi * re[q] + wr * im[q];
        re[q] = re[p] - tr;
        im[q] = im[p] - ti;
        re[p] = re[p] + tr;
        im[p] = im[p] + ti;
      }
    }
  }
}

// Equal bit for bit, except that any NaN equals any NaN (which NaN a
// commutative operation passes on is the compiler's choice).
bool same_floats(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) && std::isnan(b[i])) continue;
    if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
  }
  return true;
}

TEST(FftExact, MatchesThePlainTransformBitForBit) {
  for (size_t n : {2, 4, 8, 16, 32, 64, 1024, 4096, 32768}) {
    // Noise with signed zeros, subnormals and one huge value mixed in, so
    // that sign-of-zero and overflow paths must agree too.
    std::vector<float> re = tonvel_dsp::testing::noise(n, static_cast<uint32_t>(n) + 7u);
    std::vector<float> im = tonvel_dsp::testing::noise(n, static_cast<uint32_t>(n) + 99u, 0.5f);
    for (size_t i = 0; i < n; i += 5) re[i] = (i % 10 == 0) ? -0.0f : 0.0f;
    for (size_t i = 3; i < n; i += 17) im[i] = -1e-41f;
    if (n >= 64) re[n / 3] = 3e38f;
    std::vector<float> want_re = re, want_im = im;
    reference_fft(want_re, want_im);
    const Fft fft(n);
    fft.forward(re, im);
    EXPECT_TRUE(same_floats(re, want_re)) << "re, n = " << n;
    EXPECT_TRUE(same_floats(im, want_im)) << "im, n = " << n;
    // A plan is reusable: the second transform of the same data agrees.
    std::vector<float> again_re = want_re, again_im = want_im;
    reference_fft(want_re, want_im);
    fft.forward(again_re, again_im);
    EXPECT_TRUE(same_floats(again_re, want_re) && same_floats(again_im, want_im)) << n;
  }
}

// The plan of each instruction set, at every size: the sizes exercise each
// way of running the bit reversal and the first stages (pairs of swaps,
// tiles of four, eight or sixteen lanes with any number of middle bits, one
// tile alone) and every mix of passes of the later stages (three, two or
// one stage at a time).
TEST(FftExact, EveryInstructionSetMatchesThePlainTransformAtEverySize) {
  using tonvel_dsp::core::SimdLevel;
  for (SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!tonvel_dsp::core::simd_level_supported(level)) continue;
    for (size_t n = Fft::kMinSize; n <= Fft::kMaxSize; n *= 2) {
      std::vector<float> re = tonvel_dsp::testing::noise(n, static_cast<uint32_t>(n) + 3u);
      std::vector<float> im = tonvel_dsp::testing::noise(n, static_cast<uint32_t>(n) + 5u, 2.0f);
      for (size_t i = 1; i < n; i += 7) re[i] = (i % 14 == 1) ? -0.0f : 0.0f;
      for (size_t i = 2; i < n; i += 13) im[i] = 1e-42f;
      if (n >= 8) im[n / 5] = std::numeric_limits<float>::infinity();
      std::vector<float> want_re = re, want_im = im;
      reference_fft(want_re, want_im);
      const Fft fft(n, level);
      fft.forward(re, im);
      EXPECT_TRUE(same_floats(re, want_re) && same_floats(im, want_im))
          << "n = " << n << ", level " << static_cast<int>(level);
    }
  }
}

// FNV-1a over the bits of both channels.
uint64_t hash_of(const std::vector<float>& l, const std::vector<float>& r) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const auto* v : {&l, &r}) {
    for (float x : *v) {
      const uint32_t bits = std::bit_cast<uint32_t>(x);
      for (int b = 0; b < 4; ++b) {
        h ^= (bits >> (8 * b)) & 0xffu;
        h *= 0x100000001b3ull;
      }
    }
  }
  return h;
}

struct ExactCase {
  std::string kind;
  std::vector<std::pair<uint32_t, float>> params;  // set before prepare
  std::vector<std::pair<uint32_t, uint32_t>> choices;  // (parameter, choice)
  std::pair<uint32_t, float> change;               // set halfway through
  size_t frames;
  uint64_t hash;
  // Whether the output is the same whatever the block length; effects that
  // update their coefficients or gains per block or per stretch counted
  // from a block's start are checked at 64 frames only.
  bool any_block = true;
};

// Runs a case in blocks of `block` frames and hashes both outputs.
uint64_t run_case(const ExactCase& c, size_t block) {
  tonvel_dsp::effect::EffectPtr fx = tonvel_dsp::effect::create_effect(c.kind);
  for (const auto& [index, value] : c.params) fx->set_param(index, value);
  for (const auto& [index, choice] : c.choices) fx->set_choice(index, choice);
  fx->prepare(48000.0f, 64);
  fx->reset();
  std::vector<float> left = tonvel_dsp::testing::noise(c.frames, 11u, 0.7f);
  std::vector<float> right = tonvel_dsp::testing::noise(c.frames, 12u, 0.9f);
  left[100] = 4.0f;
  right[101] = -0.0f;
  // The change lands on the same frame whatever the block length.
  const size_t half = c.frames / 2;
  for (size_t i = 0; i < c.frames;) {
    if (i == half) fx->set_param(c.change.first, c.change.second);
    const size_t n = std::min(block, (i < half ? half : c.frames) - i);
    fx->process(std::span<float>(left).subspan(i, n), std::span<float>(right).subspan(i, n));
    i += n;
  }
  return hash_of(left, right);
}

TEST(EffectExact, OutputsKeepTheirRecordedHashes) {
  const std::vector<ExactCase> cases = {
      {"distortion", {{0, 30.0f}}, {{1, 0}}, {0, 6.0f}, 4000, 0x70bf4c1203c720bfull},
      {"distortion", {{0, 18.0f}, {2, 3000.0f}}, {{1, 1}}, {3, -12.0f}, 4000, 0x91d382c9ed34be16ull},
      {"distortion", {{0, 24.0f}}, {{1, 2}}, {0, 40.0f}, 4000, 0x6ca04cf228f13f5eull},
      {"distortion", {{0, 12.0f}}, {{1, 3}}, {0, 0.0f}, 4000, 0x1471785b9884af6dull},
      {"saturation", {}, {}, {0, 20.0f}, 4000, 0x6b7ecb27cc602467ull},
      {"saturation", {{0, 0.0f}}, {}, {0, 24.0f}, 4000, 0xb06a27f9173aaeceull},
      {"convolution", {}, {}, {3, 200.0f}, 12000, 0xb65a07f8fc8e8cf6ull},
      {"convolution", {{1, 0.25f}}, {{0, 0}}, {4, 5000.0f}, 6000, 0xf8a0cd5d5bf3635dull},
      // Modulated delays: deep and fed back, then a depth beyond the centre
      // delay (reads pinned two samples behind the write).
      {"chorus", {{0, 3.0f}, {1, 0.008f}, {3, 0.6f}}, {}, {2, 0.002f}, 8000, 0x4d6f9e8fdba02630ull},
      {"chorus", {}, {}, {1, 0.02f}, 8000, 0x17a4f5d9e1f05114ull},
      {"flanger", {{3, -0.9f}}, {}, {0, 7.0f}, 8000, 0x21ee11dc9136ca8aull},
      // The network at its defaults with the predelay dropped below one
      // sample halfway, a small dark narrow room whose predelay grows past
      // its line, and a long huge hall that shrinks halfway.
      {"reverb", {}, {}, {3, 0.0f}, 12000, 0x3443f128037c69c9ull},
      {"reverb", {{1, 0.0f}, {2, 900.0f}, {4, 1.0f}, {6, 0.3f}}, {}, {3, 0.5f}, 12000, 0xd65db7c292d7b172ull},
      {"reverb", {{0, 9.0f}, {1, 1.0f}, {5, 900.0f}}, {}, {1, 0.2f}, 12000, 0x1fcd7a399be7626ull},
      {"delay", {{0, 0.01f}, {1, 0.9f}}, {}, {0, 0.003f}, 8000, 0xb866c5fe2f1dc550ull},
      {"delay", {{0, 0.002f}, {3, 400.0f}, {4, 3000.0f}}, {{2, 1}}, {1, 0.95f}, 8000, 0xefcc57e278d7603eull},
      {"filter", {{1, 300.0f}, {2, 8.0f}}, {}, {1, 12000.0f}, 4000, 0xa7078d0237675415ull, false},
      {"filter", {{1, 3000.0f}}, {{0, 1}, {3, 1}}, {1, 50.0f}, 4000, 0x7d799814f82e35a8ull, false},
      {"filter", {{1, 900.0f}, {2, 0.1f}}, {{0, 2}, {3, 1}}, {2, 20.0f}, 4000, 0x2c6e71a056f1fefeull, false},
      {"filter", {{1, 2000.0f}}, {{0, 3}}, {1, 40000.0f}, 4000, 0xc474bbb7916e959ull, false},
      {"compressor", {{0, -30.0f}, {2, 0.001f}, {5, 6.0f}}, {}, {4, 0.0f}, 8000, 0x299e3902ea28ff67ull},
      {"compressor", {{1, 20.0f}, {4, 24.0f}}, {}, {0, -6.0f}, 8000, 0x725ee267c265bebull},
      {"limiter", {{0, 12.0f}}, {}, {1, -6.0f}, 8000, 0xda42bbb7d4fdea5dull},
      {"limiter", {{2, 0.001f}}, {}, {0, 24.0f}, 8000, 0x53e055ce1f04f034ull, false},
  };
  for (const ExactCase& c : cases) {
    const uint64_t got = run_case(c, 64);
    EXPECT_EQ(got, c.hash) << c.kind << " changing " << c.change.first << std::hex << " got 0x"
                           << got;
    if (!c.any_block) continue;
    for (size_t block : {1, 37}) {
      EXPECT_EQ(run_case(c, block), got) << c.kind << " block " << block;
    }
  }
}

}  // namespace
