// Delay, chorus, flanger and phaser.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "effect_registry_support.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/core/noise.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_dsp/effects/time/chorus.hpp"
#include "tonvel_dsp/effects/time/delay.hpp"
#include "tonvel_dsp/effects/time/flanger.hpp"
#include "tonvel_dsp/effects/time/modulated_delay.hpp"
#include "tonvel_dsp/effects/time/phaser.hpp"

namespace tonvel_dsp::effects::time {
namespace {

using testing::bit_equal;
using testing::noise;
using testing::prepared;
using testing::run;

constexpr float kRate = 48000.0f;

std::vector<float> impulse(size_t n, float height = 1.0f) {
  std::vector<float> v(n, 0.0f);
  v[0] = height;
  return v;
}

// Indices of the samples whose magnitude exceeds `floor`.
std::vector<size_t> nonzero(const std::vector<float>& v, float floor = 1e-9f) {
  std::vector<size_t> out;
  for (size_t i = 0; i < v.size(); ++i)
    if (std::fabs(v[i]) > floor) out.push_back(i);
  return out;
}

// ---- descriptors ----------------------------------------------------------

TEST(TimeDescriptors, NamesParametersAndPresets) {
  struct Case {
    EffectDesc d;
    const char* kind;
    const char* title;
    const char* category;
    double mix;
    std::vector<std::string> params;
    std::vector<std::string> presets;
  };
  const Case cases[] = {
      {Delay::desc(), "delay", "Delay", "time", 0.3,
       {"time", "feedback", "mode", "low_cut", "high_cut"}, {"slap", "echo", "dub"}},
      {Chorus::desc(), "chorus", "Chorus", "modulation", 0.5,
       {"rate", "depth", "delay", "feedback"}, {"lush", "shimmer"}},
      {Flanger::desc(), "flanger", "Flanger", "modulation", 0.5,
       {"rate", "depth", "delay", "feedback", "stereo_phase"}, {"jet", "through_zero_like"}},
      {Phaser::desc(), "phaser", "Phaser", "modulation", 0.5,
       {"rate", "depth", "centre", "feedback", "stages", "stereo_phase"}, {"slow_swirl", "vibe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.d.kind, c.kind);
    EXPECT_EQ(c.d.title, c.title);
    EXPECT_EQ(c.d.category, c.category);
    EXPECT_EQ(c.d.default_mix, c.mix);
    EXPECT_EQ(c.d.latency.seconds, 0.0);
    EXPECT_EQ(c.d.latency.samples, 0u);
    ASSERT_EQ(c.d.params.size(), c.params.size());
    for (size_t i = 0; i < c.params.size(); ++i) {
      EXPECT_EQ(c.d.params[i].name, c.params[i]);
      // Numbers are automatable, choices are not.
      EXPECT_EQ(c.d.params[i].automatable, c.d.params[i].unit != ParamUnit::Choice);
    }
    ASSERT_EQ(c.d.presets.size(), c.presets.size());
    for (size_t i = 0; i < c.presets.size(); ++i) {
      EXPECT_EQ(c.d.presets[i].name, c.presets[i]);
      EXPECT_TRUE(c.d.presets[i].choices.empty());
    }
  }
}

TEST(TimeDescriptors, DelayTableRowsAndPresetValues) {
  const EffectDesc d = Delay::desc();
  const ParamDesc& time = d.params[0];
  EXPECT_EQ(time.unit, ParamUnit::Seconds);
  EXPECT_EQ(time.min, 0.001);
  EXPECT_EQ(time.max, 4.0);
  EXPECT_EQ(time.default_value, 0.25);
  EXPECT_EQ(time.doc, "Delay time of each repeat.");
  const ParamDesc& mode = d.params[2];
  EXPECT_EQ(mode.unit, ParamUnit::Choice);
  EXPECT_EQ(mode.choices, (std::vector<std::string>{"stereo", "ping_pong"}));
  EXPECT_EQ(mode.default_choice, "stereo");
  EXPECT_EQ(d.doc,
            "Stereo or ping-pong delay with filtered feedback. A musical duration given as `time` "
            "is converted at the tempo in effect at position 0.");
  const PresetDesc& dub = d.presets[2];
  EXPECT_EQ(dub.doc, "Long dark feedback.");
  const std::vector<std::pair<std::string, double>> dub_values{
      {"time", 0.5}, {"feedback", 0.7}, {"high_cut", 2500}, {"low_cut", 200}};
  EXPECT_EQ(dub.values, dub_values);
  // The phaser's stage count and the flanger's signed feedback.
  EXPECT_EQ(Phaser::desc().params[4].unit, ParamUnit::Count);
  EXPECT_EQ(Flanger::desc().params[3].min, -0.95);
  EXPECT_EQ(Flanger::desc().presets[1].values,
            (std::vector<std::pair<std::string, double>>{{"depth", 0.001}, {"feedback", -0.6}}));
}

// ---- delay ----------------------------------------------------------------

TEST(Delay, TailIsTheSixtyDecibelTimeOfTheRepeats) {
  struct Case {
    float time;
    float feedback;
    float tail;
  };
  const Case cases[] = {
      {0.25f, 0.35f, 1.6449f},  // the defaults
      {0.25f, 0.0f, 0.25f},     {0.25f, 0.0009f, 0.25f},
      {4.0f, 0.95f, 60.0f},     // capped
      {10.0f, 2.0f, 60.0f},     // both clamped first: time 4, feedback 0.95
      {0.0f, 0.5f, 0.001f * 3.0f / 0.30103f},
  };
  for (const Case& c : cases) {
    Delay fx;
    fx.set_param(0, c.time);
    fx.set_param(1, c.feedback);
    EXPECT_NEAR(fx.tail_seconds(), c.tail, 1e-4f) << c.time << " " << c.feedback;
  }
  EXPECT_NEAR(prepared("delay")->tail_seconds(), 1.645f, 5e-4f);
}

TEST(Delay, WithoutFeedbackGivesOneRepeatAfterTheTime) {
  auto fx = prepared("delay");
  fx->set_param(0, 0.01f);  // 480 samples
  fx->set_param(1, 0.0f);
  fx->reset();
  std::vector<float> l = impulse(2000), r = impulse(2000, -0.5f);
  run(*fx, l, r);
  EXPECT_EQ(nonzero(l), std::vector<size_t>{480});
  EXPECT_EQ(nonzero(r), std::vector<size_t>{480});
  EXPECT_EQ(l[480], 1.0f);
  EXPECT_EQ(r[480], -0.5f);
  EXPECT_FLOAT_EQ(fx->tail_seconds(), 0.01f);
}

TEST(Delay, StereoModeEchoesEachChannelOnlyInItself) {
  auto fx = prepared("delay");
  fx->set_param(0, 0.01f);
  fx->set_param(1, 0.5f);
  fx->reset();
  std::vector<float> l = impulse(5000), r(5000, 0.0f);
  run(*fx, l, r);
  EXPECT_TRUE(nonzero(r).empty());
  EXPECT_EQ(l[480], 1.0f);
  // The second repeat went once through the feedback filters.
  EXPECT_GT(std::fabs(l[960]), 0.2f);
  EXPECT_LT(std::fabs(l[960]), 0.5f);
}

TEST(Delay, PingPongAlternatesSides) {
  auto fx = prepared("delay");
  fx->set_param(0, 0.01f);
  fx->set_param(1, 0.5f);
  fx->set_choice(2, 1);
  fx->reset();
  std::vector<float> l = impulse(2000), r(2000, 0.0f);
  run(*fx, l, r);
  // The inputs enter as their half sum: 0.5 on the left after `time`, the
  // same unfiltered 0.5 on the right after twice `time`.
  EXPECT_EQ(l[480], 0.5f);
  EXPECT_EQ(r[960], 0.5f);
  for (size_t i = 0; i < 960; ++i) EXPECT_EQ(r[i], 0.0f) << i;
  for (size_t i = 0; i < 1440; ++i) {
    if (i != 480) {
      EXPECT_EQ(l[i], 0.0f) << i;
    }
  }
  // Then back on the left after three times `time`, scaled by the feedback
  // and filtered (the filters smear it over the following samples).
  EXPECT_GT(l[1440], 0.0f);
  EXPECT_LT(l[1440], 0.25f);
  // Any other choice is stereo again.
  fx->set_choice(2, 7);
  fx->reset();
  std::vector<float> l2 = impulse(1000), r2(1000, 0.0f);
  run(*fx, l2, r2);
  EXPECT_EQ(l2[480], 1.0f);
  EXPECT_TRUE(nonzero(r2).empty());
}

// With a ramp input and no feedback the output is the ramp read `d` samples
// back, so it reveals the current delay: d = n − out / slope.
std::vector<float> delays_seen(effect::Effect& fx, size_t from, size_t frames, float slope) {
  std::vector<float> l(frames), r(frames);
  for (size_t i = 0; i < frames; ++i) l[i] = r[i] = slope * static_cast<float>(from + i);
  run(fx, l, r);
  std::vector<float> d(frames);
  for (size_t i = 0; i < frames; ++i) d[i] = static_cast<float>(from + i) - l[i] / slope;
  return d;
}

TEST(Delay, ChangingTheTimeGlidesWithAFiftyMillisecondConstant) {
  auto fx = prepared("delay");
  fx->set_param(0, 0.01f);  // 480 samples
  fx->set_param(1, 0.0f);
  fx->reset();
  const float slope = 1e-3f;
  std::vector<float> d = delays_seen(*fx, 0, 1000, slope);
  EXPECT_NEAR(d[999], 480.0f, 0.01f);
  fx->set_param(0, 0.02f);  // 960 samples: glide, no jump
  d = delays_seen(*fx, 1000, 4800, slope);
  EXPECT_LT(d[0], 481.0f);
  // After one time constant (2400 samples) about 63 % of the way.
  const float expected = 960.0f - 480.0f * std::exp(-2400.0f / 2400.0f);
  EXPECT_NEAR(d[2399], expected, 1.0f);
  for (size_t i = 1; i < d.size(); ++i) EXPECT_LT(std::fabs(d[i] - d[i - 1]), 1.0f) << i;
  // reset makes it jump.
  fx->set_param(0, 0.005f);
  fx->reset();
  d = delays_seen(*fx, 5800, 1000, slope);
  EXPECT_NEAR(d[999], 240.0f, 0.01f);
}

// The delay written the plain way, each channel's filters ticked on their
// own, over random times, feedback, filters and modes, with the time
// changed mid-run so the glide is compared too. From trial 16 on the time
// moves by a hair, so the glide comes to rest a few ulps short of its
// target, where each step gives back the same value.
TEST(Delay, MatchesThePlainPerChannelFormBitForBit) {
  uint32_t state = 4711;
  const auto uniform = [&state](float lo, float hi) {
    state = core::xorshift32(state);
    return lo + (hi - lo) * core::unit_of(state);
  };
  for (int trial = 0; trial < 20; ++trial) {
    const float time = uniform(trial >= 16 ? 0.01f : 0.0f, trial % 3 == 0 ? 0.003f : 0.2f);
    const float later = trial >= 16 ? std::nextafter(std::nextafter(time, 1.0f), 1.0f)
                                    : uniform(0.0f, 0.1f);
    const float feedback = uniform(0.0f, 1.0f);
    const float low_cut = uniform(20.0f, 2000.0f);
    const float high_cut = uniform(500.0f, 20000.0f);
    const bool ping_pong = trial % 2 == 1;
    auto fx = prepared("delay");
    fx->set_param(0, time);
    fx->set_param(1, feedback);
    fx->set_param(3, low_cut);
    fx->set_param(4, high_cut);
    fx->set_choice(2, ping_pong ? 1 : 0);
    fx->reset();

    const float fb = std::fmin(std::fmax(feedback, 0.0f), 0.95f);
    core::DelayLine lines[2] = {core::DelayLine(static_cast<size_t>(4.0f * kRate) + 8),
                                core::DelayLine(static_cast<size_t>(4.0f * kRate) + 8)};
    filter::OnePole low[2] = {filter::OnePole(low_cut, kRate), filter::OnePole(low_cut, kRate)};
    filter::OnePole high[2] = {filter::OnePole(high_cut, kRate), filter::OnePole(high_cut, kRate)};
    Smoother glide;
    glide.coefficient = time_coefficient(0.05f, kRate);
    glide.current = glide.target = std::fmin(std::fmax(time, 0.001f), 4.0f) * kRate;

    std::vector<float> l = noise(9000, 3u + static_cast<uint32_t>(trial));
    std::vector<float> r = noise(9000, 33u + static_cast<uint32_t>(trial), 0.25f);
    std::vector<float> pl = l, pr = r;
    const size_t half = 4500;
    const size_t block = 1 + static_cast<size_t>(trial) * 17;
    std::vector<float> l1(l.begin(), l.begin() + half), r1(r.begin(), r.begin() + half);
    std::vector<float> l2(l.begin() + half, l.end()), r2(r.begin() + half, r.end());
    run(*fx, l1, r1, block);
    fx->set_param(0, later);
    run(*fx, l2, r2, block);
    l1.insert(l1.end(), l2.begin(), l2.end());
    r1.insert(r1.end(), r2.begin(), r2.end());

    const float max_delay = static_cast<float>(lines[0].size()) - 6.0f;
    for (size_t i = 0; i < pl.size(); ++i) {
      if (i == half) glide.target = std::fmin(std::fmax(later, 0.001f), 4.0f) * kRate;
      const float xl = pl[i], xr = pr[i];
      const float d = std::fmin(std::fmax(glide.next(), 1.0f), max_delay);
      const float yl = lines[0].read_linear(d);
      const float yr = lines[1].read_linear(d);
      const float fl = high[0].tick(yl - low[0].tick(yl));
      const float fr = high[1].tick(yr - low[1].tick(yr));
      if (ping_pong) {
        lines[0].write(core::flush((xl + xr) * 0.5f + fb * fr));
        lines[1].write(core::flush(yl));
      } else {
        lines[0].write(core::flush(xl + fb * fl));
        lines[1].write(core::flush(xr + fb * fr));
      }
      pl[i] = yl;
      pr[i] = yr;
    }
    EXPECT_TRUE(bit_equal(l1, pl) && bit_equal(r1, pr))
        << "trial " << trial << " time " << time << " feedback " << feedback;
  }
}

TEST(Delay, FeedbackIsClampedAndFiltersShapeTheRepeats) {
  // Feedback above 0.95 behaves as 0.95.
  auto a = prepared("delay");
  auto b = prepared("delay");
  a->set_param(1, 5.0f);
  b->set_param(1, 0.95f);
  std::vector<float> l1 = noise(20000, 3), r1 = noise(20000, 4), l2 = l1, r2 = r1;
  run(*a, l1, r1);
  run(*b, l2, r2);
  EXPECT_TRUE(bit_equal(l1, l2));
  EXPECT_TRUE(bit_equal(r1, r2));
  // A low cut at 2000 Hz removes DC from the repeats after the first: a
  // constant input settles to the first repeat only.
  auto fx = prepared("delay");
  fx->set_param(0, 0.01f);
  fx->set_param(1, 0.9f);
  fx->set_param(3, 2000.0f);
  fx->reset();
  std::vector<float> l(48000, 1.0f), r(48000, 1.0f);
  run(*fx, l, r);
  EXPECT_NEAR(l.back(), 1.0f, 1e-3f);
}

// ---- chorus ----------------------------------------------------------------

TEST(Chorus, ReadsStayTwoSamplesBehindEvenWhenDepthExceedsTheCentre) {
  auto fx = prepared("chorus");
  fx->set_param(1, 0.01f);    // 480 samples of swing …
  fx->set_param(2, 0.001f);   // … around a 48-sample centre
  fx->set_param(0, 10.0f);
  fx->reset();
  // A cubic read of a ramp is exact, so each output is the ramp some delay
  // back: never fewer than 2 samples, never more than 2 × 48 − 2.
  const float slope = 1e-3f;
  std::vector<float> d = delays_seen(*fx, 0, 20000, slope);
  for (size_t i = 200; i < d.size(); ++i) {
    EXPECT_GE(d[i], 2.0f - 0.01f) << i;
    EXPECT_LE(d[i], 94.0f + 0.01f) << i;
  }
}

TEST(Chorus, VoicesStartInQuadratureAndFeedbackIsUnclamped) {
  // With a constant input both channels settle to it (no feedback) …
  auto fx = prepared("chorus");
  std::vector<float> l(4000, 0.25f), r(4000, 0.25f);
  run(*fx, l, r);
  EXPECT_NEAR(l.back(), 0.25f, 1e-6f);
  EXPECT_NEAR(r.back(), 0.25f, 1e-6f);
  // … and a noise input gives different left and right outputs, since the
  // right voices run a quarter cycle ahead.
  auto st = prepared("chorus");
  std::vector<float> nl = noise(8000, 9), nr = nl;
  run(*st, nl, nr);
  EXPECT_FALSE(bit_equal(nl, nr));
  // Feedback is used as stored: 0.9 (beyond the 0.7 of the table) feeds back
  // more than 0.7 does.
  auto a = prepared("chorus");
  auto b = prepared("chorus");
  a->set_param(3, 0.9f);
  b->set_param(3, 0.7f);
  a->set_param(2, 0.002f);  // short loops settle quickly
  b->set_param(2, 0.002f);
  std::vector<float> al(30000, 0.1f), ar(30000, 0.1f), bl = al, br = ar;
  run(*a, al, ar);
  run(*b, bl, br);
  EXPECT_NEAR(al.back(), 0.1f / (1.0f - 0.9f), 1e-3f);
  EXPECT_NEAR(bl.back(), 0.1f / (1.0f - 0.7f), 1e-4f);
}

// The chorus written the plain way, one frame and one voice at a time:
// modulators read as they advance, cubic reads from plain delay lines.
struct PlainChorus {
  std::array<core::DelayLine, 2> lines;
  std::array<core::Lfo, 4> lfos;
  std::array<float, 2> last{0.0f, 0.0f};
  float rate, depth, delay, feedback;

  PlainChorus(float rate_, float depth_, float delay_, float feedback_)
      : lines{core::DelayLine(static_cast<size_t>(0.07f * kRate) + 8),
              core::DelayLine(static_cast<size_t>(0.07f * kRate) + 8)},
        rate(rate_), depth(depth_), delay(delay_), feedback(feedback_) {
    core::prepare_lfos(lfos, kRate);
    const float phases[4] = {0.0f, 0.5f, 0.25f, 0.75f};
    for (size_t k = 0; k < 4; ++k) {
      lfos[k].set_phase(phases[k]);
      lfos[k].set_rate(k % 2 == 0 ? rate : 1.31f * rate);
    }
  }

  float read(size_t c, float d) const {
    const core::DelayLine& line = lines[c];
    d = core::at_most(core::at_least(d, 2.0f), static_cast<float>(line.size()) - 3.0f);
    const float whole = std::trunc(d);
    const uint32_t k = static_cast<uint32_t>(whole);
    const float x = d - whole;
    const float sm1 = line.read(k - 1), s0 = line.read(k), s1 = line.read(k + 1),
                s2 = line.read(k + 2);
    return -x * (x - 1.0f) * (x - 2.0f) / 6.0f * sm1 +
           (x + 1.0f) * (x - 1.0f) * (x - 2.0f) / 2.0f * s0 -
           (x + 1.0f) * x * (x - 2.0f) / 2.0f * s1 + (x + 1.0f) * x * (x - 1.0f) / 6.0f * s2;
  }

  void process(std::vector<float>& left, std::vector<float>& right) {
    const float centre = kRate * delay;
    const float swing = std::fmax(std::fmin(depth * kRate, centre - 2.0f), 0.0f);
    std::vector<float>* io[2] = {&left, &right};
    for (size_t i = 0; i < left.size(); ++i) {
      for (size_t c = 0; c < 2; ++c) {
        const float a = read(c, centre + swing * lfos[2 * c].next());
        const float b = read(c, centre + swing * lfos[2 * c + 1].next());
        const float y = (a + b) * 0.5f;
        lines[c].write(core::flush((*io[c])[i] + feedback * last[c]));
        last[c] = y;
        (*io[c])[i] = y;
      }
    }
  }
};

// The four voices read side by side give the plain chorus's floats, over
// random settings (depths beyond the centre, centres beyond the line,
// strong feedback) and block lengths.
TEST(Chorus, MatchesThePlainPerVoiceFormBitForBit) {
  uint32_t state = 2024;
  const auto uniform = [&state](float lo, float hi) {
    state = core::xorshift32(state);
    return lo + (hi - lo) * core::unit_of(state);
  };
  for (int trial = 0; trial < 24; ++trial) {
    const float rate = uniform(0.01f, 12.0f);
    const float depth = uniform(0.0f, trial % 4 == 0 ? 0.05f : 0.01f);
    const float delay = uniform(0.0005f, trial % 6 == 0 ? 0.2f : 0.05f);
    const float feedback = uniform(0.0f, 0.95f);
    auto fx = prepared("chorus");
    fx->set_param(0, rate);
    fx->set_param(1, depth);
    fx->set_param(2, delay);
    fx->set_param(3, feedback);
    PlainChorus plain(rate, depth, delay, feedback);
    std::vector<float> l = noise(6000, 31u + static_cast<uint32_t>(trial));
    std::vector<float> r = noise(6000, 77u + static_cast<uint32_t>(trial), 0.5f);
    std::vector<float> pl = l, pr = r;
    run(*fx, l, r, 1 + static_cast<size_t>(trial) * 13);
    plain.process(pl, pr);
    EXPECT_TRUE(bit_equal(l, pl) && bit_equal(r, pr))
        << "rate " << rate << " depth " << depth << " delay " << delay << " feedback " << feedback;
  }
}

// Every instruction-set level reads the pairs as the one-read-at-a-time
// form does: read() four times, then write() per channel. The delays run
// over the whole range a frame can ask for: right at the write (where two
// frames cannot go together), in the middle of the line, past its end,
// below the minimum, and NaN.
TEST(ModulatedDelayPairs, EveryInstructionSetMatchesTheSingleReads) {
  uint32_t state = 515;
  const auto uniform = [&state](float lo, float hi) {
    state = core::xorshift32(state);
    return lo + (hi - lo) * core::unit_of(state);
  };
  for (core::SimdLevel level :
       {core::SimdLevel::Baseline, core::SimdLevel::Avx2, core::SimdLevel::Avx512}) {
    if (!core::simd_level_supported(level)) continue;
    for (int trial = 0; trial < 12; ++trial) {
      ModulatedDelay pairs, single;
      pairs.prepare(0.002f, kRate);  // 96 samples: a 128-sample line
      single.prepare(0.002f, kRate);
      const float feedback = uniform(-0.9f, 0.9f);
      const size_t frames = 700;
      std::vector<float> delays(4 * frames);
      for (size_t j = 0; j < delays.size(); ++j) {
        const int kind = trial % 4 == 0 ? 0 : static_cast<int>(uniform(0.0f, 12.0f));
        delays[j] = kind <= 3    ? uniform(1.5f, 4.5f)
                    : kind == 4  ? uniform(100.0f, 200.0f)
                    : kind == 5  ? (j % 7 == 0 ? NAN : -3.0f)
                                 : uniform(2.0f, 127.0f);
      }
      std::vector<float> l = noise(frames, 9u + static_cast<uint32_t>(trial));
      std::vector<float> r = noise(frames, 19u + static_cast<uint32_t>(trial), 0.5f);
      std::vector<float> pl = l, pr = r;
      for (size_t start = 0; start < frames;) {
        const size_t n = std::min<size_t>(frames - start, 1 + (start * 7 + 3) % 64);
        pairs.process_pairs(delays.data() + 4 * start, feedback, l.data() + start,
                            r.data() + start, n, level);
        start += n;
      }
      for (size_t i = 0; i < frames; ++i) {
        const float* d = delays.data() + 4 * i;
        const float yl = (single.read(0, d[0]) + single.read(0, d[1])) * 0.5f;
        const float yr = (single.read(1, d[2]) + single.read(1, d[3])) * 0.5f;
        single.write(0, pl[i], feedback, yl);
        single.write(1, pr[i], feedback, yr);
        pl[i] = yl;
        pr[i] = yr;
      }
      EXPECT_TRUE(bit_equal(l, pl) && bit_equal(r, pr))
          << "level " << static_cast<int>(level) << ", trial " << trial;
    }
  }
}

// ---- flanger -----------------------------------------------------------------

TEST(Flanger, ZeroDepthIsAFixedComb) {
  struct Case {
    float delay;
    size_t samples;
  };
  // max(delay × rate, 2) samples.
  const Case cases[] = {{0.001f, 48}, {0.0025f, 120}, {0.00001f, 2}};
  for (const Case& c : cases) {
    auto fx = prepared("flanger");
    fx->set_param(1, 0.0f);
    fx->set_param(2, c.delay);
    fx->set_param(3, 0.5f);
    fx->reset();
    std::vector<float> l = impulse(1000), r = impulse(1000);
    run(*fx, l, r);
    // The first tooth after the delay, then one every delay + 1 samples (the
    // feedback takes the previous output), each half the one before.
    const size_t d = c.samples;
    EXPECT_NEAR(l[d], 1.0f, 1e-5f) << c.delay;
    EXPECT_NEAR(l[2 * d + 1], 0.5f, 1e-5f) << c.delay;
    EXPECT_NEAR(r[3 * d + 2], 0.25f, 1e-5f) << c.delay;
    EXPECT_EQ(nonzero(l, 1e-4f).front(), d) << c.delay;
  }
}

TEST(Flanger, FeedbackIsClampedToPointNineFive) {
  auto a = prepared("flanger");
  auto b = prepared("flanger");
  a->set_param(3, -3.0f);
  b->set_param(3, -0.95f);
  std::vector<float> l1 = noise(6000, 5), r1 = noise(6000, 6), l2 = l1, r2 = r1;
  run(*a, l1, r1);
  run(*b, l2, r2);
  EXPECT_TRUE(bit_equal(l1, l2));
  EXPECT_TRUE(bit_equal(r1, r2));
}

TEST(DelayBasedEffects, NonFiniteInputNeverReachesTheOutput) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const char* name : {"delay", "chorus", "flanger"}) {
    SCOPED_TRACE(name);
    auto fx = prepared(name);
    fx->set_param(0, name == std::string("delay") ? 0.002f : 5.0f);
    fx->reset();
    std::vector<float> l = noise(4000, 7), r = noise(4000, 8);
    for (size_t i = 0; i < l.size(); i += 97) {
      l[i] = nan;
      r[i] = (i / 97) % 2 ? inf : -inf;
    }
    l[5] = 1e-30f;
    run(*fx, l, r);
    for (size_t i = 0; i < l.size(); ++i) {
      ASSERT_TRUE(std::isfinite(l[i])) << i;
      ASSERT_TRUE(std::isfinite(r[i])) << i;
    }
  }
}

// ---- phaser ------------------------------------------------------------------

TEST(Phaser, StageCountIsTruncatedClampedAndEven) {
  struct Case {
    float stages;
    float same_as;
  };
  const Case cases[] = {{7.0f, 6.0f}, {1.0f, 2.0f}, {5.9f, 4.0f}, {13.0f, 12.0f},
                        {-4.0f, 2.0f}, {std::numeric_limits<float>::quiet_NaN(), 2.0f}};
  for (const Case& c : cases) {
    auto a = prepared("phaser");
    auto b = prepared("phaser");
    a->set_param(4, c.stages);
    b->set_param(4, c.same_as);
    std::vector<float> l1 = noise(3000, 13), r1 = noise(3000, 14), l2 = l1, r2 = r1;
    run(*a, l1, r1);
    run(*b, l2, r2);
    EXPECT_TRUE(bit_equal(l1, l2)) << c.stages;
    EXPECT_TRUE(bit_equal(r1, r2)) << c.stages;
  }
  // Different even counts do differ.
  auto a = prepared("phaser");
  auto b = prepared("phaser");
  b->set_param(4, 8.0f);
  std::vector<float> l1 = noise(3000, 13), r1 = noise(3000, 14), l2 = l1, r2 = r1;
  run(*a, l1, r1);
  run(*b, l2, r2);
  EXPECT_FALSE(bit_equal(l1, l2));
}

TEST(Phaser, OppositeStereoPhaseSweepsTheRightHalfACycleAhead) {
  // An Lfo increment of exactly 1/1024 per sample: half a cycle is 512
  // samples, a multiple of the 4-sample coefficient update.
  const float rate = kRate / 1024.0f;
  auto opposed = prepared("phaser");
  opposed->set_param(0, rate);
  opposed->set_param(5, 180.0f);  // takes effect at reset
  opposed->reset();
  auto plain = prepared("phaser");
  plain->set_param(0, rate);
  plain->set_param(5, 0.0f);
  plain->reset();
  // The plain phaser first runs 512 silent samples (its state stays zero),
  // so its left sweep then stands where the opposed right sweep starts.
  std::vector<float> zl(512, 0.0f), zr(512, 0.0f);
  plain->process(zl, zr);
  const std::vector<float> input = noise(4096, 17);
  std::vector<float> ol = input, orr = input, pl = input, pr = input;
  run(*opposed, ol, orr, 512);
  run(*plain, pl, pr, 512);
  EXPECT_TRUE(bit_equal(orr, pl));
  EXPECT_FALSE(bit_equal(ol, orr));
}

TEST(Phaser, ANonFiniteSampleDoesNotPoisonTheFeedback) {
  auto fx = prepared("phaser");
  std::vector<float> l = noise(2048, 23), r = noise(2048, 24);
  l[100] = std::numeric_limits<float>::quiet_NaN();
  r[100] = std::numeric_limits<float>::infinity();
  run(*fx, l, r);
  for (size_t i = 200; i < l.size(); ++i) {
    ASSERT_TRUE(std::isfinite(l[i])) << i;
    ASSERT_TRUE(std::isfinite(r[i])) << i;
  }
}

TEST(Phaser, ZeroDepthWithoutFeedbackIsAnAllPass) {
  // A fixed all-pass chain keeps the energy of a long noise burst.
  auto fx = prepared("phaser");
  fx->set_param(1, 0.0f);
  fx->set_param(3, 0.0f);
  fx->reset();
  std::vector<float> l = noise(48000, 29, 0.5f), r(48000, 0.0f);
  double in_energy = 0.0;
  for (float x : l) in_energy += static_cast<double>(x) * x;
  l.resize(96000, 0.0f);
  r.resize(96000, 0.0f);
  run(*fx, l, r);
  double out_energy = 0.0;
  for (float x : l) out_energy += static_cast<double>(x) * x;
  EXPECT_NEAR(out_energy / in_energy, 1.0, 1e-3);
}

// ---- shared contract ----------------------------------------------------------

// reset clears every line, filter, feedback state and Lfo phase (the
// allocation-free setters are checked for every effect with the factory).
TEST(TimeEffects, ResetRestartsFromSilence) {
  for (const char* name : {"delay", "chorus", "flanger", "phaser"}) {
    SCOPED_TRACE(name);
    auto fx = prepared(name);
    const std::vector<float> in_l = noise(3000, 31), in_r = noise(3000, 32);
    std::vector<float> l1 = in_l, r1 = in_r, l2 = in_l, r2 = in_r;
    run(*fx, l1, r1, 50);
    fx->reset();
    run(*fx, l2, r2, 50);
    EXPECT_TRUE(bit_equal(l1, l2));
    EXPECT_TRUE(bit_equal(r1, r2));
  }
}

}  // namespace
}  // namespace tonvel_dsp::effects::time
