// The convolver's inner loops against their plain forms, bit for bit, with
// every instruction set this processor has (the effect's recorded hashes
// only see the one it picks): the partitions' multiply-add in bands, in
// both band orders, with narrow last bands and a wrapping delay line, and
// the head's dot products for runs of every length.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tonvel_dsp/core/simd_level.hpp"
#include "effect_registry_support.hpp"
#include "effects/convolution/band_sum.hpp"
#include "effects/convolution/head_sum.hpp"
#include "tonvel_dsp/effects/convolution/spectrum_bands.hpp"

namespace tonvel_dsp::effects::convolution {
namespace {

using core::SimdLevel;
using testing::bit_equal;

constexpr SimdLevel kLevels[] = {SimdLevel::Baseline, SimdLevel::Avx2};

// Noise with signed zeros and subnormals mixed in, whose signs and values
// must come out the same too.
std::vector<float> awkward_noise(size_t n, uint32_t seed) {
  std::vector<float> v = testing::noise(n, seed);
  for (size_t k = 0; k < n; k += 7) v[k] = k % 14 == 0 ? -0.0f : 0.0f;
  for (size_t k = 3; k < n; k += 11) v[k] = -1e-41f;
  return v;
}

TEST(ConvolverKernels, BandSumsMatchThePlainLoop) {
  struct Case {
    uint32_t bins, partitions, newest;
  };
  // A band alone narrower than 16 bins, full bands only, full bands with a
  // one-bin band (partition size 256), and newest rows at either end of the
  // delay line and inside it.
  const Case cases[] = {{9, 5, 0}, {9, 5, 3}, {16, 2, 1}, {33, 1, 0},
                        {257, 40, 0}, {257, 40, 39}, {257, 40, 17}};
  constexpr uint32_t kCapacity = 48;
  for (const Case& c : cases) {
    SpectrumBands inputs(c.bins, kCapacity), response(c.bins, kCapacity);
    std::vector<std::vector<float>> x(2 * c.partitions), h(2 * c.partitions);
    for (uint32_t i = 0; i < c.partitions; ++i) {
      x[2 * i] = awkward_noise(c.bins, 10 + 4 * i);
      x[2 * i + 1] = awkward_noise(c.bins, 11 + 4 * i);
      h[2 * i] = awkward_noise(c.bins, 12 + 4 * i);
      h[2 * i + 1] = awkward_noise(c.bins, 13 + 4 * i);
      inputs.store(i, x[2 * i].data(), x[2 * i + 1].data());
      response.store(i, h[2 * i].data(), h[2 * i + 1].data());
    }
    std::vector<float> want_re(c.bins, 0.0f), want_im(c.bins, 0.0f);
    for (uint32_t i = 0; i < c.partitions; ++i) {
      const uint32_t slot = (c.newest + i) % c.partitions;
      const std::vector<float>&xr = x[2 * slot], &xi = x[2 * slot + 1];
      const std::vector<float>&hr = h[2 * i], &hi = h[2 * i + 1];
      for (uint32_t k = 0; k < c.bins; ++k) {
        want_re[k] += xr[k] * hr[k] - xi[k] * hi[k];
        want_im[k] += xr[k] * hi[k] + xi[k] * hr[k];
      }
    }
    for (SimdLevel level : kLevels) {
      if (!core::simd_level_supported(level)) continue;
      for (BandOrder order : {BandOrder::Ascending, BandOrder::Descending}) {
        std::vector<float> re(c.bins, 5.0f), im(c.bins, 5.0f);
        sum_products(inputs, c.newest, response, c.partitions, re.data(), im.data(), order, level);
        EXPECT_TRUE(bit_equal(re, want_re) && bit_equal(im, want_im))
            << "bins " << c.bins << " newest " << c.newest << " level "
            << static_cast<int>(level) << " order " << static_cast<int>(order);
      }
    }
  }
}

TEST(ConvolverKernels, HeadSumsMatchThePlainDotProduct) {
  for (uint32_t n : {8u, 64u, 256u}) {
    const std::vector<float> taps = awkward_noise(n, n);
    const std::vector<float> windows = awkward_noise(2 * n, n + 1);
    for (uint32_t run : {1u, 2u, 3u, 4u, 5u, 7u, 8u, n}) {
      // Eight partial sums, tap k into sum k mod 8, added in a fixed tree.
      std::vector<float> want(run);
      for (uint32_t j = 0; j < run; ++j) {
        float s[8] = {};
        for (uint32_t k = 0; k < n; ++k) s[k % 8] += taps[k] * windows[n - j + k];
        want[j] = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
      }
      for (SimdLevel level : kLevels) {
        if (!core::simd_level_supported(level)) continue;
        std::vector<float> got(run);
        head_outputs(taps.data(), n, windows.data(), run, got.data(), level);
        EXPECT_TRUE(bit_equal(got, want))
            << "n " << n << " run " << run << " level " << static_cast<int>(level);
      }
    }
  }
}

}  // namespace
}  // namespace tonvel_dsp::effects::convolution
