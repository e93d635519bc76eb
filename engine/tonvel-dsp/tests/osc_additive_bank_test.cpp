/*
 * Tests AdditiveBank, which keeps its partials in parallel arrays (re, im, cos, sin, decay) and
 * sums them into one sample on each tick(). The tests check a new bank's starting values, the
 * frequencies push() turns away, and that one partial traces a decaying sine from zero. They also
 * check how a T60 becomes a per-sample decay factor and that ticking and clear() allocate nothing.
 * Finally, render_additive must give tick()'s output bit for bit at every SIMD level the processor
 * supports, and leave the same partial state.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tonvel_dsp/core/simd_level.hpp"
#include "osc/additive_bank_render.hpp"
#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_dsp/osc/additive_bank.hpp"

namespace {

using tonvel_dsp::osc::AdditiveBank;

TEST(OscAdditiveBank, NewBankHasInitialValuesAndTicksZero) {
  AdditiveBank bank(4);
  EXPECT_EQ(bank.capacity(), 4u);
  EXPECT_EQ(bank.count, 0u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(bank.re[i], 0.0f);
    EXPECT_EQ(bank.im[i], 0.0f);
    EXPECT_EQ(bank.cos[i], 1.0f);
    EXPECT_EQ(bank.sin[i], 0.0f);
    EXPECT_EQ(bank.decay[i], 1.0f);
  }
  EXPECT_EQ(bank.tick(), 0.0f);
}

// At 48 kHz the rejected values are 24000 Hz and above, 0 Hz, negative values and NaN. A full bank
// ignores any further push, so capacity 1 keeps only the 100 Hz partial.
TEST(OscAdditiveBank, PushIgnoresOutOfRangePartials) {
  struct Case {
    float freq;
    const char* why;
  };
  const Case cases[] = {{24000.0f, "at Nyquist"}, {30000.0f, "above Nyquist"},
                        {0.0f, "at 0 Hz"},       {-10.0f, "negative"},
                        {NAN, "NaN"}};
  for (const Case& c : cases) {
    AdditiveBank bank(2);
    bank.push(c.freq, 1.0f, 1.0f, 48000.0f);
    EXPECT_EQ(bank.count, 0u) << c.why;
  }
  AdditiveBank full(1);
  full.push(100.0f, 1.0f, 1.0f, 48000.0f);
  full.push(200.0f, 1.0f, 1.0f, 48000.0f);
  EXPECT_EQ(full.count, 1u);
}

TEST(OscAdditiveBank, PartialSoundsDecayingSineFromZero) {
  const float rate = 48000.0f;
  AdditiveBank bank(2);
  bank.push(1000.0f, 0.5f, 0.25f, rate);
  // θ = 2π·1000/48000 ≈ 0.1309 rad per sample.
  const float theta = 6.2831855f * 1000.0f / rate;
  // 6.907755 is ln(1000). Over t60·rate = 12000 samples the factor multiplies out to 1/1000, a 60
  // dB fall.
  const float decay = std::exp(-6.907755f / (0.25f * rate));
  EXPECT_EQ(bank.decay[0], decay);
  // The partial starts at zero phase, so the first tick is 0. Tick k then gives
  // 0.5·decay^k·sin(kθ).
  EXPECT_EQ(bank.tick(), 0.0f);
  for (int k = 1; k < 2000; ++k) {
    const double expected = 0.5 * std::pow(decay, k) * std::sin(k * theta);
    ASSERT_NEAR(bank.tick(), expected, 1e-4) << k;
  }
}

// Infinite or NaN T60 keeps decay at 1. Zero is raised to 0.0001 s, so the factor is
// exp(-6.907755/4.8) ≈ 0.237 per sample.
TEST(OscAdditiveBank, InfiniteOrNanT60NeverDecays) {
  for (float t60 : {INFINITY, NAN}) {
    AdditiveBank bank(1);
    bank.push(440.0f, 1.0f, t60, 48000.0f);
    EXPECT_EQ(bank.decay[0], 1.0f);
  }
  AdditiveBank bank(1);
  bank.push(440.0f, 1.0f, 0.0f, 48000.0f);  // raised to 0.0001 s
  EXPECT_EQ(bank.decay[0], std::exp(-6.907755f / (0.0001f * 48000.0f)));
}

TEST(OscAdditiveBank, SumsPartialsAndClearForgetsThem) {
  AdditiveBank both(2);
  AdditiveBank one(1);
  AdditiveBank other(1);
  both.push(300.0f, 0.3f, INFINITY, 48000.0f);
  both.push(700.0f, 0.2f, 1.0f, 48000.0f);
  one.push(300.0f, 0.3f, INFINITY, 48000.0f);
  other.push(700.0f, 0.2f, 1.0f, 48000.0f);
  // Allocations are counted from here on, so ticking and clear() must not allocate.
  tonvel_testing::AllocationScope counter;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(both.tick(), one.tick() + other.tick());
  both.clear();
  EXPECT_EQ(both.tick(), 0.0f);
  EXPECT_EQ(counter.allocations(), 0u);
}

// A bank of `count` partials, most of them decaying, some inaudibly high
// or never decaying, with amplitudes of both signs.
AdditiveBank varied_bank(uint32_t count) {
  // Capacity 80 holds the largest count used below, 72.
  AdditiveBank bank(80);
  for (uint32_t k = 0; k < count; ++k) {
    // Amplitudes fall as 1/(k+1) and are negative when k is a multiple of 3. Every fifth partial
    // (k % 5 == 4) never decays; the rest get a T60 of 0.05 + 0.3k seconds.
    const float amp = (k % 3 == 0 ? -1.0f : 1.0f) / static_cast<float>(k + 1);
    const float t60 = k % 5 == 4 ? INFINITY : 0.05f + 0.3f * static_cast<float>(k);
    bank.push(97.0f * static_cast<float>(k + 1) * 1.0013f, amp, t60, 48000.0f);
  }
  return bank;
}

// The block render must give every sample and leave every partial exactly
// as tick() does, at each instruction set the processor has, for partial
// counts around the vector widths and blocks that end mid-vector.
TEST(OscAdditiveBank, RenderMatchesTickBitForBitAtEveryLevel) {
  using tonvel_dsp::core::SimdLevel;
  // The counts sit around lane widths of 4, 8 and 16. The blocks add up to 100 samples for each
  // count.
  const uint32_t counts[] = {0, 1, 3, 4, 5, 8, 9, 15, 16, 17, 72};
  const size_t blocks[] = {1, 3, 4, 7, 8, 13, 64};
  for (SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!tonvel_dsp::core::simd_level_supported(level)) continue;
    for (uint32_t count : counts) {
      AdditiveBank ticked = varied_bank(count);
      AdditiveBank rendered = varied_bank(count);
      std::vector<float> out;
      // Several blocks in a row, so that state handed between them counts.
      for (size_t block : blocks) {
        // Prefilling with NaN makes any sample that render_additive leaves unwritten fail the
        // comparison.
        out.assign(block, NAN);
        tonvel_dsp::osc::render_additive(rendered, out, level);
        for (size_t t = 0; t < block; ++t) {
          // bit_cast compares raw bits, so even a sign-of-zero difference fails.
          ASSERT_EQ(std::bit_cast<uint32_t>(out[t]), std::bit_cast<uint32_t>(ticked.tick()))
              << "level " << static_cast<int>(level) << " count " << count << " block " << block
              << " t " << t;
        }
      }
      // Equal re and im mean a later render or tick continues from the same state.
      for (uint32_t k = 0; k < count; ++k) {
        ASSERT_EQ(rendered.re[k], ticked.re[k]) << count << " " << k;
        ASSERT_EQ(rendered.im[k], ticked.im[k]) << count << " " << k;
      }
    }
  }
}

}  // namespace
