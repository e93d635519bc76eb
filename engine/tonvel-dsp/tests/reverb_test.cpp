// The algorithmic reverb.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

#include "effect_registry_support.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/core/noise.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_dsp/effects/reverb/reverb.hpp"

namespace tonvel_dsp::effects::reverb {
namespace {

using testing::noise;
using testing::run;

// A reverb prepared at `rate`, with its structure recomputed (one silent
// sample processed).
Reverb ready(float rate = 48000.0f) {
  Reverb fx;
  fx.prepare(rate, 64);
  fx.reset();
  return fx;
}

void apply(Reverb& fx) {
  float l = 0.0f, r = 0.0f;
  fx.process(std::span<float>(&l, 1), std::span<float>(&r, 1));
}

size_t first_above(const std::vector<float>& v, float floor) {
  for (size_t i = 0; i < v.size(); ++i)
    if (std::fabs(v[i]) > floor) return i;
  return v.size();
}

TEST(ReverbDescriptor, TableAndPresets) {
  const EffectDesc d = Reverb::desc();
  EXPECT_EQ(d.kind, "reverb");
  EXPECT_EQ(d.title, "Reverb");
  EXPECT_EQ(d.category, "space");
  EXPECT_EQ(d.default_mix, 0.25);
  const std::vector<std::string> names{"decay",     "size",    "damping", "predelay",
                                       "diffusion", "low_cut", "width"};
  const std::vector<double> defaults{1.8, 0.6, 6000, 0.01, 0.8, 100, 1};
  ASSERT_EQ(d.params.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(d.params[i].name, names[i]);
    EXPECT_EQ(d.params[i].default_value, defaults[i]);
    EXPECT_TRUE(d.params[i].automatable);
  }
  EXPECT_EQ(d.params[0].max, 30.0);
  ASSERT_EQ(d.presets.size(), 5u);
  EXPECT_EQ(d.presets[3].name, "plate");
  EXPECT_EQ(d.presets[3].values,
            (std::vector<std::pair<std::string, double>>{{"decay", 1.6},
                                                         {"size", 0.45},
                                                         {"damping", 12000},
                                                         {"predelay", 0},
                                                         {"diffusion", 1},
                                                         {"low_cut", 200}}));
  EXPECT_EQ(d.presets[4].doc, "Very long, dark.");
}

TEST(Reverb, LineLengthsFollowTheSize) {
  struct Case {
    float size;
    std::array<float, 8> lengths;
  };
  const Case cases[] = {
      {0.6f, {1198, 1496, 1657, 1762, 2149, 2415, 2730, 2947}},
      {0.0f, {428, 534, 592, 629, 768, 863, 975, 1053}},
      {1.0f, {1711, 2137, 2367, 2517, 3070, 3450, 3900, 4211}},
      {-3.0f, {428, 534, 592, 629, 768, 863, 975, 1053}},  // clamped to 0
      {7.0f, {1711, 2137, 2367, 2517, 3070, 3450, 3900, 4211}},
  };
  for (const Case& c : cases) {
    Reverb fx = ready();
    fx.set_param(1, c.size);
    apply(fx);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(fx.line_lengths()[i], c.lengths[i]) << c.size << " " << i;
  }
  // At a very low rate no line falls below 8 samples.
  Reverb slow = ready(100.0f);
  slow.set_param(1, 0.0f);
  apply(slow);
  for (float len : slow.line_lengths()) EXPECT_GE(len, 8.0f);
  EXPECT_EQ(slow.line_lengths()[0], 8.0f);
}

// Magnitude at 1 kHz of the damping low-pass (y += a·(x − y), corner `hz`).
double damping_at(double hz, double damping, double rate) {
  const double a = 1.0 - std::exp(-2.0 * M_PI * damping / rate);
  const double w = 2.0 * M_PI * hz / rate;
  return a / std::abs(1.0 - (1.0 - a) * std::polar(1.0, -w));
}

TEST(Reverb, LoopGainsMakeUpTheDampingAcrossTheOneKilohertzOctave) {
  Reverb fx = ready();
  apply(fx);
  // Every line's gain is its 60 dB-in-decay gain times one make-up factor,
  // which lies between the damping filter's losses at the octave's edges.
  const double make_up =
      fx.loop_gains()[0] / std::pow(10.0, -3.0 * fx.line_lengths()[0] / (1.8 * 48000.0));
  EXPECT_GT(make_up, 1.0 / damping_at(707.1, 6000.0, 48000.0));
  EXPECT_LT(make_up, 1.0 / damping_at(1414.2, 6000.0, 48000.0));
  for (size_t i = 0; i < 8; ++i)
    EXPECT_NEAR(fx.loop_gains()[i],
                make_up * std::pow(10.0, -3.0 * fx.line_lengths()[i] / (1.8 * 48000.0)), 1e-5);
  // A decay below 0.05 s counts as 0.05 s (the make-up changes by a
  // fraction of a per cent with the decay).
  fx.set_param(0, 0.0f);
  apply(fx);
  const double shortest = std::pow(10.0, -3.0 * 1198 / (0.05 * 48000.0));
  EXPECT_NEAR(fx.loop_gains()[0], make_up * shortest, 2e-3 * shortest);
  // A damping far below 1 kHz cannot be made up beyond a stable loop: the
  // gain stays below 1 and the loop's DC decay within 60 s.
  fx.set_param(0, 30.0f);
  fx.set_param(2, 20.0f);
  apply(fx);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_LT(fx.loop_gains()[i], 1.0f);
    EXPECT_NEAR(fx.loop_gains()[i], std::pow(10.0, -3.0 * fx.line_lengths()[i] / (60.0 * 48000.0)),
                1e-5);
  }
}

// A second-order high- or low-pass section of quality q, in double.
struct Section {
  double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;

  static Section make(bool high, double hz, double q, double rate) {
    const double w = 2.0 * M_PI * hz / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    const double b1 = high ? -(1.0 + c) : 1.0 - c;
    const double b0 = (high ? 1.0 + c : 1.0 - c) / 2.0;
    return {b0 / a0, b1 / a0, b0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
  }
  double tick(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// RT60 of the band [lo, hi] Hz of an impulse response: a sixth-order
// Butterworth high-pass at lo and low-pass at hi, Schroeder's backward
// integral of the band's energy, a straight line fitted to it between −5 and
// −35 dB (T30), extended to −60 dB.
double rt60_band(const std::vector<float>& ir, double rate, double lo, double hi) {
  std::vector<Section> band;
  for (double q : {0.5176381, M_SQRT1_2, 1.9318517}) {
    band.push_back(Section::make(true, lo, q, rate));
    band.push_back(Section::make(false, hi, q, rate));
  }
  std::vector<double> energy(ir.size());
  for (size_t i = 0; i < ir.size(); ++i) {
    double y = ir[i];
    for (Section& s : band) y = s.tick(y);
    energy[i] = y * y;
  }
  std::vector<double> decay_db(ir.size());
  double tail = 0.0;
  for (size_t i = ir.size(); i > 0; --i) {
    tail += energy[i - 1];
    decay_db[i - 1] = tail;
  }
  const double total = decay_db[0];
  double sx = 0, sy = 0, sxx = 0, sxy = 0, n = 0;
  for (size_t i = 0; i < ir.size(); ++i) {
    const double db = 10.0 * std::log10(decay_db[i] / total);
    if (db > -5.0) continue;
    if (db < -35.0) break;
    const double t = static_cast<double>(i) / rate;
    sx += t, sy += db, sxx += t * t, sxy += t * db, n += 1;
  }
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);  // dB per second
  return -60.0 / slope;
}

TEST(Reverb, DecayIsTheReverberationTimeAtOneKilohertz) {
  for (float rate : {44100.0f, 48000.0f}) {
    for (float decay : {0.5f, 2.0f, 8.0f}) {
      SCOPED_TRACE(::testing::Message() << rate << " Hz, decay " << decay);
      Reverb fx = ready(rate);
      fx.set_param(0, decay);
      std::vector<float> l(static_cast<size_t>((1.2f * decay + 0.5f) * rate), 0.0f);
      std::vector<float> r(l.size(), 0.0f);
      l[0] = r[0] = 1.0f;
      run(fx, l, r, 64);
      for (size_t i = 0; i < l.size(); ++i) l[i] += r[i];
      EXPECT_NEAR(rt60_band(l, rate, 707.1, 1414.2), decay, 0.05 * decay);
      EXPECT_NEAR(rt60_band(l, rate, 891.0, 1122.0), decay, 0.05 * decay);
    }
  }
}

TEST(Reverb, ParametersApplyAtTheNextBlockAndResetKeepsThem) {
  Reverb fx = ready();
  apply(fx);
  fx.set_param(1, 0.0f);
  EXPECT_EQ(fx.line_lengths()[0], 1198.0f);  // not before the next block
  fx.reset();
  apply(fx);
  EXPECT_EQ(fx.line_lengths()[0], 428.0f);
  fx.set_param(7, 0.5f);  // no such parameter
  fx.set_param(1000, 0.5f);
  apply(fx);
  EXPECT_EQ(fx.line_lengths()[0], 428.0f);
}

TEST(Reverb, TailIsDecayPlusPredelay) {
  Reverb fx;
  EXPECT_FLOAT_EQ(fx.tail_seconds(), 1.81f);
  fx.set_param(0, 6.5f);
  fx.set_param(3, 0.04f);
  EXPECT_FLOAT_EQ(fx.tail_seconds(), 6.54f);
}

TEST(Reverb, WidthZeroIsMonoAndOneKeepsTheTaps) {
  auto render = [](float width) {
    Reverb fx = ready();
    fx.set_param(6, width);
    std::vector<float> l = noise(9600, 41), r = noise(9600, 42);
    run(fx, l, r);
    return std::pair(l, r);
  };
  const auto [ml, mr] = render(0.0f);
  EXPECT_EQ(0, std::memcmp(ml.data(), mr.data(), ml.size() * sizeof(float)));
  const auto [wl, wr] = render(1.0f);
  const auto [hl, hr] = render(0.5f);
  double diff_wide = 0.0, diff_half = 0.0, mid_error = 0.0;
  for (size_t i = 0; i < wl.size(); ++i) {
    diff_wide += std::fabs(wl[i] - wr[i]);
    diff_half += std::fabs(hl[i] - hr[i]);
    // The mid signal does not depend on the width.
    mid_error = std::fmax(mid_error, std::fabs((wl[i] + wr[i]) - (ml[i] + mr[i])));
  }
  EXPECT_NEAR(diff_half / diff_wide, 0.5, 1e-3);
  EXPECT_LT(mid_error, 1e-5);
}

TEST(Reverb, PredelayShiftsTheOnset) {
  auto onset = [](float predelay, float diffusion) {
    Reverb fx = ready();
    fx.set_param(3, predelay);
    fx.set_param(4, diffusion);
    std::vector<float> l(6000, 0.0f), r(6000, 0.0f);
    l[0] = 1.0f;
    run(fx, l, r);
    return first_above(l, 1e-7f);
  };
  // The earliest path is line 0: about 1198 samples, modulated by ±12.
  const size_t direct = onset(0.0f, 0.8f);
  EXPECT_GE(direct, 1186u);
  EXPECT_LE(direct, 1210u);
  // 10 ms of predelay: 480 samples later.
  const size_t delayed = onset(0.01f, 0.8f);
  EXPECT_NEAR(static_cast<double>(delayed), static_cast<double>(direct) + 480.0, 1.0);
  // Without diffusion the all-pass sections are pure delays of 228 + 172 +
  // 611 + 446 samples (left).
  const size_t undiffused = onset(0.0f, 0.0f);
  EXPECT_NEAR(static_cast<double>(undiffused), static_cast<double>(direct) + 1457.0, 1.0);
}

TEST(Reverb, ConstantInputLeavesNoLastingOffset) {
  Reverb fx = ready();
  std::vector<float> l(5 * 48000, 0.5f), r(5 * 48000, 0.5f);
  run(fx, l, r);
  double mean = 0.0;
  for (size_t i = l.size() - 24000; i < l.size(); ++i) mean += l[i];
  mean /= 24000.0;
  EXPECT_LT(std::fabs(mean), 2e-3);
}

TEST(Reverb, DecaysAndStaysFinite) {
  Reverb fx = ready();
  fx.set_param(0, 0.5f);
  std::vector<float> l = noise(4800, 43), r = noise(4800, 44);
  l[100] = std::numeric_limits<float>::quiet_NaN();
  r[200] = std::numeric_limits<float>::infinity();
  l.resize(4 * 48000, 0.0f);
  r.resize(4 * 48000, 0.0f);
  run(fx, l, r);
  float early = 0.0f, late = 0.0f;
  for (size_t i = 0; i < l.size(); ++i) {
    ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << i;
    if (i < 9600) early = std::fmax(early, std::fabs(l[i]));
    if (i >= 3 * 48000) late = std::fmax(late, std::fabs(l[i]));
  }
  // Three seconds after the input stops a 0.5 s reverb is far below 60 dB.
  EXPECT_GT(early, 0.01f);
  EXPECT_LT(late, early * 1e-4f);
}

// The reverb written the plain way, one frame at a time with a delay line
// per line, diffuser section and predelay, taking the line lengths and loop
// gains from a reverb of the same settings.
struct PlainReverb {
  static constexpr float kDiffuserTimes[2][4] = {{0.00477f, 0.00359f, 0.01273f, 0.00931f},
                                                 {0.00493f, 0.00371f, 0.01231f, 0.00967f}};
  std::array<core::DelayLine, 8> lines;
  std::array<core::DelayLine, 2> predelay;
  std::array<std::array<core::DelayLine, 4>, 2> diffusers;
  std::array<std::array<uint32_t, 4>, 2> delays{};
  std::array<float, 8> lengths, gains;
  std::array<filter::OnePole, 8> damping;
  std::array<filter::OnePole, 2> low_cut;
  std::array<float, 2> mod_phase{0.0f, 0.25f};
  float fs, predelay_s, diffusion, width;

  PlainReverb(const Reverb& shaped, float rate, const std::array<float, 7>& p)
      : lengths(shaped.line_lengths()), gains(shaped.loop_gains()), fs(rate),
        predelay_s(p[3]), diffusion(p[4]), width(p[6]) {
    for (auto& line : lines) line = core::DelayLine(static_cast<size_t>(0.08772f * fs) + 64);
    for (auto& line : predelay) line = core::DelayLine(static_cast<size_t>(0.25f * fs) + 8);
    for (size_t c = 0; c < 2; ++c) {
      for (size_t k = 0; k < 4; ++k) {
        diffusers[c][k] = core::DelayLine(static_cast<size_t>(kDiffuserTimes[c][k] * fs) + 8);
        delays[c][k] = std::max<uint32_t>(static_cast<uint32_t>(kDiffuserTimes[c][k] * fs), 1);
      }
    }
    for (auto& f : damping) f = filter::OnePole(p[2], fs);
    for (auto& f : low_cut) f = filter::OnePole(p[5], fs);
  }

  void process(std::vector<float>& left, std::vector<float>& right) {
    const auto unit = [](float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); };
    const float g_ap = 0.7f * unit(diffusion);
    const float w = unit(width);
    const float pre = predelay_s * fs;
    const float pre_read =
        std::fmin(std::fmax(pre, 1.0f), static_cast<float>(predelay[0].size()) - 2.0f);
    const float rates[2] = {0.37f, 0.53f};
    for (size_t n = 0; n < left.size(); ++n) {
      const float in[2] = {left[n], right[n]};
      float diffused[2];
      for (size_t c = 0; c < 2; ++c) {
        const float delayed = predelay[c].read_linear(pre_read);
        predelay[c].write(in[c]);
        float u = pre < 1.0f ? in[c] : delayed;
        for (size_t k = 0; k < 4; ++k) {
          const float v = diffusers[c][k].read(delays[c][k]);
          const float s = u + g_ap * v;
          diffusers[c][k].write(core::flush(s));
          u = v - g_ap * s;
        }
        diffused[c] = u;
      }
      std::array<float, 8> v;
      for (size_t k = 0; k < 2; ++k) {
        mod_phase[k] += rates[k] / fs;
        if (mod_phase[k] >= 1.0f) mod_phase[k] -= 1.0f;
        const float d = core::at_least(
            lengths[k] + 0.00025f * fs * std::sin(tonvel_base::f32::kTwoPi * mod_phase[k]), 1.0f);
        v[k] = lines[k].read_linear(d);
      }
      for (size_t i = 2; i < 8; ++i) v[i] = lines[i].read(static_cast<uint32_t>(lengths[i]));
      float sum = 0.0f;
      for (float x : v) sum += x;
      const float s = sum / 4.0f;
      for (size_t i = 0; i < 8; ++i) {
        const float state = damping[i].tick(gains[i] * (v[i] - s));
        lines[i].write(core::flush(state + 0.5f * diffused[i % 2]));
      }
      const float tl = 0.5f * (v[0] - v[2] + v[4] - v[6]);
      const float tr = 0.5f * (v[1] - v[3] + v[5] - v[7]);
      const float yl = tl - low_cut[0].tick(tl);
      const float yr = tr - low_cut[1].tick(tr);
      const float mid = (yl + yr) * 0.5f;
      const float side = (yl - yr) * 0.5f * w;
      left[n] = mid + side;
      right[n] = mid - side;
    }
  }
};

// The stretch-wise diffusers and the lanes of the network give the plain
// reverb's floats at every instruction-set level, over random settings and
// block lengths: predelays of a few samples (runs shorter than a vector),
// predelays past the line, low rates whose diffuser delays are shorter than
// a stretch.
TEST(Reverb, MatchesThePlainFrameByFrameFormBitForBit) {
  for (core::SimdLevel level : {core::SimdLevel::Baseline, core::SimdLevel::Avx2}) {
    if (!core::simd_level_supported(level)) continue;
    SCOPED_TRACE(::testing::Message() << "level " << static_cast<int>(level));
    uint32_t state = 99;
    const auto uniform = [&state](float lo, float hi) {
      state = core::xorshift32(state);
      return lo + (hi - lo) * core::unit_of(state);
    };
    // From trial 18 on, rates so low that the network's delays are shorter
    // than a stretch of frames.
    for (int trial = 0; trial < 24; ++trial) {
      const float rate = trial >= 18          ? (trial % 2 == 0 ? 400.0f : 1500.0f)
                         : trial % 3 == 0 ? 8000.0f
                         : trial % 3 == 1 ? 48000.0f
                                          : 44100.0f;
      const float predelay = trial % 4 == 0   ? uniform(0.0f, 80.0f / rate)
                             : trial % 4 == 1 ? uniform(0.2f, 0.4f)
                                              : uniform(0.0f, 0.05f);
      const std::array<float, 7> params = {uniform(0.1f, 30.0f),  uniform(-0.1f, 1.1f),
                                           uniform(500.0f, 20000.0f), predelay,
                                           uniform(-0.1f, 1.2f), uniform(20.0f, 1000.0f),
                                           uniform(-0.2f, 1.0f)};
      Reverb fx;
      fx.use_simd_level(level);
      for (uint32_t k = 0; k < params.size(); ++k) fx.set_param(k, params[k]);
      fx.prepare(rate, 64);
      fx.reset();
      Reverb shaped = ready(rate);
      for (uint32_t k = 0; k < params.size(); ++k) shaped.set_param(k, params[k]);
      apply(shaped);
      PlainReverb plain(shaped, rate, params);
      std::vector<float> l = noise(5000, 5u + static_cast<uint32_t>(trial));
      std::vector<float> r = noise(5000, 55u + static_cast<uint32_t>(trial), 0.5f);
      std::vector<float> pl = l, pr = r;
      run(fx, l, r, 1 + static_cast<size_t>(trial) * 29);
      plain.process(pl, pr);
      EXPECT_TRUE(testing::bit_equal(l, pl) && testing::bit_equal(r, pr))
          << "trial " << trial << " rate " << rate << " predelay " << predelay;
    }
  }
}

TEST(Reverb, SameInputGivesBitIdenticalOutputAcrossRatesAndBlocks) {
  for (float rate : {44100.0f, 96000.0f}) {
    Reverb a = ready(rate), b = ready(rate);
    std::vector<float> l1 = noise(10000, 45), r1 = noise(10000, 46), l2 = l1, r2 = r1;
    run(a, l1, r1, 64);
    run(b, l2, r2, 64);
    EXPECT_EQ(0, std::memcmp(l1.data(), l2.data(), l1.size() * sizeof(float))) << rate;
    EXPECT_EQ(0, std::memcmp(r1.data(), r2.data(), r1.size() * sizeof(float))) << rate;
  }
}

}  // namespace
}  // namespace tonvel_dsp::effects::reverb
