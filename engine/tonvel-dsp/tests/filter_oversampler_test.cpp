/*
 * Tests the FIR filter and the 2x oversampler built from two of them. Fir keeps a history twice
 * its tap count and a moving position. Oversampler2x::with_taps designs one symmetric half-band
 * low-pass shared by its up and down filters. upsample turns one sample into an even/odd pair, and
 * downsample turns a pair back into one sample. The tests check the tap shape, unity gain,
 * round-trip latency, allocation-free steps, and that the block forms reproduce the per-sample
 * steps bit for bit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "effect_registry_support.hpp"
#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_dsp/filter/fir.hpp"
#include "tonvel_dsp/filter/oversampler2x.hpp"

namespace {

using tonvel_dsp::filter::Fir;
using tonvel_dsp::filter::Oversampler2x;

// The newest input meets tap 0 and older inputs meet later taps: after 1 and then 0, the output is
// 0·1 + 1·0.5 = 0.5.
TEST(FilterFir, NewestSampleMeetsFirstTap) {
  Fir fir({1.0f, 0.5f, 0.25f});
  EXPECT_EQ(fir.history.size(), 6u);
  EXPECT_EQ(fir.process(1.0f), 1.0f);
  EXPECT_EQ(fir.position, 2u);
  EXPECT_EQ(fir.process(0.0f), 0.5f);
  // push stores 2 like process does, so the next output sees it at tap 1: 2·0.5 = 1.
  fir.push(2.0f);  // stored without an output
  EXPECT_EQ(fir.process(0.0f), 2.0f * 0.5f + 1.0f * 0.0f + 0.0f * 0.25f);
  for (int i = 0; i < 10; ++i) fir.process(3.0f);
  // Once the history is full of 3s, the output is 3·(1 + 0.5 + 0.25) = 5.25.
  EXPECT_EQ(fir.process(3.0f), 3.0f * 1.75f);
  fir.clear();
  EXPECT_EQ(fir.process(0.0f), 0.0f);
}

// For n taps the centre is c = (n-1)/2, which is 8 for 17 taps and 15 for 31. The half-band shape
// puts zeros at even, nonzero distances from c and a centre near 0.5. The taps must also be
// symmetric and sum to 1.
TEST(FilterOversampler2x, HalfBandTaps) {
  for (uint32_t n : {17u, 31u}) {
    const Oversampler2x os = Oversampler2x::with_taps(n);
    const std::vector<float>& t = os.up.taps;
    ASSERT_EQ(t.size(), n);
    EXPECT_EQ(os.down.taps, t);
    EXPECT_EQ(os.up.history.size(), 2u * n);
    const uint32_t c = (n - 1) / 2;
    double sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
      sum += t[i];
      EXPECT_EQ(t[i], t[n - 1 - i]) << i;
      EXPECT_LE(t[i], t[c]);
      const int distance = static_cast<int>(i) - static_cast<int>(c);
      if (distance != 0 && distance % 2 == 0) {
        EXPECT_NEAR(t[i], 0.0f, 1e-9f) << i;
      }
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_NEAR(t[c], 0.5f, 0.01f);
  }
}

// One hundred steps are well past the fill time of the 31-tap filters, so the output has settled
// on the constant.
TEST(FilterOversampler2x, ConstantRoundTripHasUnityGain) {
  Oversampler2x os = Oversampler2x::with_taps(31);
  float out = 0.0f;
  for (int i = 0; i < 100; ++i) {
    const auto up = os.upsample(1.0f);
    out = os.downsample(up[0], up[1]);
  }
  EXPECT_NEAR(out, 1.0f, 1e-5f);
}

// The latency in input samples is (n-1)/2, which is 8 for 17 taps and 15 for 31. Starting the
// check at sample 40 leaves out the start-up transient.
TEST(FilterOversampler2x, RoundTripDelaysByHalfTheTapsLessOne) {
  for (uint32_t n : {17u, 31u}) {
    Oversampler2x os = Oversampler2x::with_taps(n);
    std::vector<float> out;
    for (int i = 0; i < 64; ++i) {
      // A slow sine passes unchanged apart from the delay.
      const float x = std::sin(0.05f * static_cast<float>(i));
      const auto up = os.upsample(x);
      out.push_back(os.downsample(up[0], up[1]));
    }
    const int latency = static_cast<int>((n - 1) / 2);
    for (int i = 40; i < 64; ++i) {
      EXPECT_NEAR(out[i], std::sin(0.05f * static_cast<float>(i - latency)), 2e-3f) << n;
    }
  }
}

TEST(FilterOversampler2x, StepsDoNotAllocate) {
  Oversampler2x os = Oversampler2x::with_taps(31);
  tonvel_testing::AllocationScope counter;
  float acc = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    const auto up = os.upsample(0.5f);
    acc += os.downsample(up[0], up[1]);
  }
  // clear runs inside the counted scope too, so resetting the histories must not allocate.
  os.clear();
  EXPECT_EQ(counter.allocations(), 0u);
  EXPECT_GT(acc, 0.0f);
}

// The block forms give the per-sample results bit for bit, whatever the
// block lengths, and they leave the histories where the per-sample steps
// would: switching between the forms mid-stream changes nothing. 65 taps
// exceed the block sums and take the per-sample fallback.
TEST(FilterOversampler2x, BlockFormsMatchTheSampleSteps) {
  for (uint32_t taps : {17u, 31u, 65u}) {
    // The noise is seeded by the tap count, with a negative zero and a subnormal mixed in, so sign
    // and subnormal handling must agree too.
    std::vector<float> x = tonvel_dsp::testing::noise(1000, taps, 2.0f);
    x[5] = -0.0f;
    x[6] = 1e-40f;
    Oversampler2x ref = Oversampler2x::with_taps(taps);
    Oversampler2x blk = Oversampler2x::with_taps(taps);
    // The nonlinear shaper sits between up and down, so any difference in the even/odd values
    // shows in the output instead of cancelling.
    const auto shape = [](float v) { return v * v * v - 0.5f * v; };
    std::vector<float> want(x.size()), got(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      const auto up = ref.upsample(x[i]);
      want[i] = ref.downsample(shape(up[0]), shape(up[1]));
    }
    size_t at = 0;
    // The lengths mix single samples, odd sizes, an empty block and a stretch of 100 single steps,
    // so the histories must carry over at every switch. They total 640 of the 1000 samples.
    for (size_t len : {1, 2, 128, 7, 64, 0, 33, 100, 300, 5}) {
      if (len == 100) {  // a stretch of single steps in between
        for (size_t i = 0; i < len; ++i, ++at) {
          const auto up = blk.upsample(x[at]);
          got[at] = blk.downsample(shape(up[0]), shape(up[1]));
        }
        continue;
      }
      std::vector<float> even(len), odd(len);
      blk.upsample_block(std::span(x).subspan(at, len), even, odd);
      for (size_t j = 0; j < len; ++j) {
        even[j] = shape(even[j]);
        odd[j] = shape(odd[j]);
      }
      blk.downsample_block(even, odd, std::span(got).subspan(at, len));
      at += len;
    }
    // Compared by bit pattern, so -0 and +0 count as different.
    for (size_t i = 0; i < at; ++i) {
      EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i]))
          << taps << " taps, sample " << i;
    }
  }
}

}  // namespace
