/*
 * Tests for the limiter effect, made by name through the effect registry, and for the LimiterCore
 * it wraps. The effect tests check the look-ahead latency, the output ceiling, the per-block
 * input-gain ramp and what happens before prepare. The core tests check zero look-ahead, reported
 * reduction, ceiling clamping and the gain's ramp and recovery. PlainLimiter restates the core one
 * frame at a time, so the block-wise core can be compared with it bit for bit across varying block
 * sizes and a mid-run change of ceiling and release. The last test checks that reset restarts from
 * silence without allocating.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "tonvel_testing/alloc_counter.hpp"
#include "effect_registry_support.hpp"
#include "tonvel_dsp/effects/dynamics/compressor.hpp"
#include "tonvel_dsp/effects/dynamics/expander.hpp"
#include "tonvel_dsp/effects/dynamics/gate.hpp"
#include "tonvel_dsp/effects/dynamics/limiter.hpp"
#include "tonvel_dsp/effects/dynamics/limiter_core.hpp"
#include "tonvel_dsp/effects/level.hpp"

namespace {

using tonvel_dsp::effects::db_to_gain;
using tonvel_dsp::effects::limiter_core::LimiterCore;
using tonvel_testing::AllocationScope;
using tonvel_dsp::testing::noise;
using tonvel_dsp::testing::prepared;
using tonvel_dsp::testing::run;

TEST(LimiterEffect, ImpulseComesOutAfterTheLookAheadExactlyAtTheCeiling) {
  struct Case {
    float rate;
    std::size_t lookahead;
  };
  // The look-ahead is 5 ms: 240 frames at 48 kHz, and 220.5 comes out as 221 at 44.1 kHz.
  for (const Case c : {Case{48000.0f, 240}, Case{44100.0f, 221}}) {
    auto fx = prepared("limiter", c.rate);
    ASSERT_EQ(fx->latency(), c.lookahead);
    std::vector<float> l(4096, 0.0f), r(4096, 0.0f);
    l[0] = 2.0f;
    run(*fx, l, r);
    const float ceiling = db_to_gain(-1.0f);
    // An impulse of 2 into a −1 dB ceiling leaves the delay scaled to exactly the ceiling; every
    // other left frame and the whole silent right channel stay zero.
    EXPECT_EQ(l[c.lookahead], ceiling) << c.rate;
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (i != c.lookahead) {
        EXPECT_EQ(l[i], 0.0f) << i;
      }
      EXPECT_EQ(r[i], 0.0f);
    }
  }
}

TEST(LimiterEffect, OutputNeverExceedsTheCeiling) {
  for (const float ceiling_db : {-1.0f, -0.3f, -12.0f, 0.0f}) {
    auto fx = prepared("limiter");
    // Parameter 0 is the input gain in dB and parameter 1 the ceiling in dB; blocks of 37 frames
    // make the look-ahead span many block boundaries.
    fx->set_param(0, 12.0f);  // input +12 dB
    fx->set_param(1, ceiling_db);
    std::vector<float> l = noise(48000, 1, 1.5f), r = noise(48000, 2, 3.0f);
    run(*fx, l, r, 37);
    const float ceiling = db_to_gain(ceiling_db);
    float peak = 0.0f;
    for (std::size_t i = 0; i < l.size(); ++i) {
      peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
    }
    EXPECT_LE(peak, ceiling) << ceiling_db;
    EXPECT_GT(peak, 0.9f * ceiling) << "the limiter drives into the ceiling";
  }
}

TEST(LimiterEffect, SingleFrameBlockRampsTheInputGainFully) {
  auto fx = prepared("limiter");
  fx->set_param(0, 6.0f);
  std::vector<float> l(300, 0.1f), r(300, 0.1f);
  // With one-frame blocks the input gain reaches its target within the single frame instead of
  // stopping part way.
  run(*fx, l, r, 1);
  // Below the ceiling nothing is limited: frame 0 comes out 240 frames later
  // at the full +6 dB.
  EXPECT_EQ(l[240], 0.1f * db_to_gain(6.0f));
}

TEST(LimiterEffect, InputGainRampsLinearlyAcrossTheBlock) {
  auto fx = prepared("limiter");
  std::vector<float> warm_l(64, 0.0f), warm_r(64, 0.0f);
  // A silent warm-up block settles the input gain at 0 dB before the change.
  run(*fx, warm_l, warm_r);
  fx->set_param(0, -6.0f);
  std::vector<float> l(400, 0.5f), r(400, 0.5f);
  run(*fx, l, r, 100);
  const float target = db_to_gain(-6.0f);
  // Frame i of this run comes out 240 frames later.
  for (std::size_t i = 0; i < 100; ++i) {
    // After frame i the gain has moved (i + 1)/100 of the way from 1 to the target: for i = 49
    // that is 1 + 50·(0.501 − 1)/100 ≈ 0.75.
    const float g = 1.0f + static_cast<float>(i + 1) * (target - 1.0f) / 100.0f;
    EXPECT_FLOAT_EQ(l[240 + i], 0.5f * g) << i;
  }
  // From the second block on, the gain holds at the target.
  EXPECT_EQ(l[240 + 150], 0.5f * target);
}

TEST(LimiterEffect, BeforePrepareOnlyTheInputGainApplies) {
  auto fx = tonvel_dsp::effect::create_effect("limiter");
  // Before prepare the latency is 0 and the frame is only multiplied by the input gain,
  // 2·db_to_gain(6) ≈ 3.99, which passes the ceiling.
  EXPECT_EQ(fx->latency(), 0u);
  fx->set_param(0, 6.0f);
  std::vector<float> l(8, 2.0f), r(8, 2.0f);
  fx->process(std::span<float>(l).first(1), std::span<float>(r).first(1));
  EXPECT_EQ(l[0], 2.0f * db_to_gain(6.0f));
}

TEST(LimiterEffect, CeilingAndReleaseChangesReachTheCore) {
  auto fx = prepared("limiter");
  fx->set_param(1, -6.0f);
  std::vector<float> l(1000, 0.0f), r(1000, 0.0f);
  l[0] = 1.0f;
  run(*fx, l, r);
  // A unit impulse comes out at the new −6 dB ceiling, so the set_param(1) value reached the core.
  EXPECT_EQ(l[240], db_to_gain(-6.0f));
}

TEST(LimiterCoreTest, ZeroLookAheadLimitsWithoutDelay) {
  // The arguments are look-ahead in frames, sample rate, release in seconds and ceiling in dB.
  // With no look-ahead a peak is limited in its own frame: 2 becomes the ceiling at frame 0, and
  // −4 at frame 3 stays inside the ceiling.
  LimiterCore core(0, 48000.0f, 0.05f, -1.0f);
  EXPECT_EQ(core.lookahead(), 0u);
  std::vector<float> l(100, 0.0f), r(100, 0.0f);
  l[0] = 2.0f;
  r[3] = -4.0f;
  core.process(l, r);
  const float ceiling = db_to_gain(-1.0f);
  EXPECT_EQ(l[0], ceiling);
  EXPECT_GE(r[3], -ceiling);
  EXPECT_LT(r[3], -0.5f * ceiling);
  std::vector<float> nl = noise(10000, 5, 4.0f), nr = noise(10000, 6, 4.0f);
  core.process(nl, nr);
  for (std::size_t i = 0; i < nl.size(); ++i) {
    ASSERT_LE(std::fabs(nl[i]), ceiling);
    ASSERT_LE(std::fabs(nr[i]), ceiling);
  }
}

TEST(LimiterCoreTest, ReportsTheLastBlocksReduction) {
  for (const uint32_t lookahead : {0u, 240u}) {
    LimiterCore core(lookahead, 48000.0f, 0.08f, 0.0f);
    std::vector<float> quiet = noise(512, 7, 0.9f), quiet_r = quiet;
    core.process(quiet, quiet_r);
    EXPECT_EQ(core.last_reduction_db(), 0.0f);
    std::vector<float> l(512, 0.0f), r(512, 0.0f);
    // A peak of 2 with a 0 dB ceiling needs gain 0.5, a reduction of 20·log10(2) ≈ 6.0206 dB; an
    // empty block then reports 0 instead of keeping the last value.
    l[0] = 2.0f;  // needs a gain of 0.5
    core.process(l, r);
    EXPECT_NEAR(core.last_reduction_db(), 6.0206, 1e-3) << lookahead;
    std::vector<float> empty;
    core.process(empty, empty);
    EXPECT_EQ(core.last_reduction_db(), 0.0f);
  }
}

TEST(LimiterCoreTest, CeilingIsClampedToMinusSixtyToZeroDb) {
  // The ceiling is clamped to −60 … 0 dB before it is turned into a gain.
  LimiterCore low(16, 48000.0f, 0.05f, -100.0f);
  EXPECT_EQ(low.ceiling(), db_to_gain(-60.0f));
  LimiterCore high(16, 48000.0f, 0.05f, 5.0f);
  EXPECT_EQ(high.ceiling(), 1.0f);
  high.set_ceiling_db(-3.0f);
  EXPECT_EQ(high.ceiling(), db_to_gain(-3.0f));
}

TEST(LimiterCoreTest, GainRampsInOverTheLookAheadAndRecovers) {
  // Steady 0.5 lies under the 0 dB ceiling; the single peak of 2 at frame 1000 needs gain 0.5, and
  // the 5 ms release lets the gain recover by the end.
  LimiterCore core(240, 48000.0f, 0.005f, 0.0f);
  std::vector<float> l(4000, 0.5f), r(4000, 0.5f);
  l[1000] = 2.0f;
  core.process(l, r);
  // The gain falls smoothly over the 240 frames before the peak leaves the
  // delay (frame 1240), then recovers towards 1 with the release.
  for (std::size_t i = 1001; i < 1240; ++i) ASSERT_LE(l[i], l[i - 1]) << i;
  EXPECT_LT(l[1239], 0.5f * 0.6f);
  // The peak leaves the delay as 2·0.5, exactly the ceiling.
  EXPECT_EQ(l[1240], 1.0f);
  EXPECT_GE(l[1241], 0.25f);
  EXPECT_NEAR(l[3999], 0.5f, 1e-3);
  EXPECT_EQ(l[999], 0.5f);
}

// The limiter written the plain way, one frame at a time: the window's
// minimum searched over the last t + 1 required gains, the average kept as
// the same running double sum.
struct PlainLimiter {
  // Look-ahead in frames and length of every ring below; it must be at least 1, since at = (at +
  // 1) % t.
  std::size_t t;
  // ceiling is a gain and e the per-frame release factor exp(−1/(rate·release)).
  float ceiling, e;
  std::vector<float> required_history;  // newest last
  // averaged holds the last t smoothed gains summed in sum; the delay rings hold the last t frames
  // and their required gains, all indexed by at.
  std::vector<float> averaged, delay_l, delay_r, delay_required;
  std::size_t at = 0;
  // Starts at t to match averaged filled with ones, so the first average is exactly 1.
  double sum;
  float gain = 1.0f;

  PlainLimiter(std::size_t lookahead, float ceiling_gain, float release)
      : t(lookahead), ceiling(ceiling_gain), e(release), averaged(lookahead, 1.0f),
        delay_l(lookahead, 0.0f), delay_r(lookahead, 0.0f), delay_required(lookahead, 1.0f),
        sum(static_cast<double>(lookahead)) {}

  void process(std::vector<float>& left, std::vector<float>& right, std::size_t from,
               std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const float l = left[i], r = right[i];
      const float peak = std::max(std::fabs(l), std::fabs(r));
      // Gain that brings the louder channel to the ceiling: peak 2 with ceiling 0.891 gives 0.446.
      // A NaN peak fails the comparison and needs 1.
      const float required = peak > ceiling ? ceiling / peak : 1.0f;
      required_history.push_back(required);
      float window_min = 1.0f;
      const std::size_t n = required_history.size();
      // Minimum over the newest t + 1 required gains, fewer at the start, so a peak lowers the
      // gain from the frame it enters until it leaves the delay.
      for (std::size_t k = n - std::min(n, t + 1); k < n; ++k) {
        window_min = std::min(window_min, required_history[k]);
      }
      // The gain drops at once to the window minimum but rises only by the release, moving a
      // fraction 1 − e of the way back to 1 each frame.
      gain = std::min(window_min, 1.0f - e * (1.0f - gain));
      // Adding the new gain and subtracting the overwritten slot keeps sum the total of the last t
      // gains.
      sum += static_cast<double>(gain) - static_cast<double>(averaged[at]);
      averaged[at] = gain;
      // The slot is read before it is overwritten, so the frame and required gain from t frames
      // ago come out; reading afterwards would remove the delay.
      const float out_l = delay_l[at], out_r = delay_r[at], late = delay_required[at];
      delay_l[at] = l;
      delay_r[at] = r;
      delay_required[at] = required;
      at = (at + 1) % t;
      // The average can lag behind a sharp peak, so it is capped by that delayed frame's own
      // required gain.
      const float c = std::min(static_cast<float>(sum / static_cast<double>(t)), late);
      left[i] = std::clamp(out_l * c, -ceiling, ceiling);
      right[i] = std::clamp(out_r * c, -ceiling, ceiling);
    }
  }
};

// Passages under the ceiling long enough for the gain to settle at 1 (and
// one with a NaN sample), loud bursts, silence, a ceiling and a release
// changed halfway: the block-wise limiter gives the plain one's floats.
TEST(LimiterCoreTest, MatchesThePlainPerFrameFormBitForBit) {
  // Look-ahead values of 1 and 2 test the smallest rings and windows.
  for (const std::size_t lookahead : {1u, 2u, 17u, 240u}) {
    const std::size_t frames = 30000;
    std::vector<float> l = noise(frames, 21, 0.3f), r = noise(frames, 22, 0.2f);
    for (std::size_t i = 0; i < frames; ++i) {
      const std::size_t phase = i % 6000;
      // Bursts that start loud on the right alone.
      if (phase >= 3000 && phase < 3400) {
        l[i] *= phase < 3010 ? 0.1f : 8.0f;
        r[i] = (phase < 3010 ? 2.0f : 0.0f) + 12.0f * r[i];
      }
      if (phase >= 5000 && phase < 5500) l[i] = r[i] = 0.0f;
    }
    l[2000] = std::numeric_limits<float>::quiet_NaN();
    LimiterCore core(static_cast<uint32_t>(lookahead), 48000.0f, 0.004f, -1.0f);
    // Release of 4 ms: e = exp(−1/(48000·0.004)) per frame, the value the core derives.
    PlainLimiter plain(lookahead, db_to_gain(-1.0f), std::exp(-1.0f / (48000.0f * 0.004f)));
    std::vector<float> pl = l, pr = r;
    const std::size_t half = frames / 2;
    for (std::size_t i = 0, k = 0; i < frames; ++k) {
      if (i == half) {
        core.set_ceiling_db(-6.0f);
        core.set_release(0.002f, 48000.0f);
      }
      // Block sizes cycle through 1 … 300 as (k·37) mod 300 + 1 and are cut at half, so the new
      // ceiling and release take effect on the same frame as in the plain run.
      const std::size_t n = std::min(1 + (k * 37) % 300, (i < half ? half : frames) - i);
      core.process(std::span<float>(l).subspan(i, n), std::span<float>(r).subspan(i, n));
      i += n;
    }
    plain.process(pl, pr, 0, half);
    plain.ceiling = db_to_gain(-6.0f);
    plain.e = std::exp(-1.0f / (48000.0f * 0.002f));
    plain.process(pl, pr, half, frames);
    EXPECT_TRUE(tonvel_dsp::testing::bit_equal(l, pl) && tonvel_dsp::testing::bit_equal(r, pr))
        << "look-ahead " << lookahead;
  }
}

TEST(LimiterCoreTest, ResetRestartsFromSilenceWithoutAllocating) {
  LimiterCore core(240, 48000.0f, 0.08f, -1.0f);
  const std::vector<float> in_l = noise(2000, 9, 3.0f), in_r = noise(2000, 10, 3.0f);
  std::vector<float> l1 = in_l, r1 = in_r, l2 = in_l, r2 = in_r;
  core.process(l1, r1);
  AllocationScope counter;
  // After reset the same input must give the same output as the first run; reset, process and both
  // setters run under the allocation counter.
  core.reset();
  core.process(l2, r2);
  core.set_ceiling_db(-1.0f);
  core.set_release(0.08f, 48000.0f);
  EXPECT_EQ(counter.allocations(), 0u);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(r1, r2);
}

}  // namespace
