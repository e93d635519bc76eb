#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "tonvel_dsp/analysis/meters/loudness_meter.hpp"

namespace {

using tonvel_dsp::analysis::meters::integrated_lufs;
using tonvel_dsp::analysis::meters::k_weighting;
using tonvel_dsp::analysis::meters::LoudnessMeter;

std::vector<float> loudness_sine(double freq, double amplitude, double seconds, uint32_t rate) {
  std::vector<float> x(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < x.size(); ++i) {
    x[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * freq * static_cast<double>(i) / rate));
  }
  return x;
}

TEST(MetersKWeighting, MatchesTheStandardTableAt48k) {
  const auto k = k_weighting(48000.0);
  EXPECT_NEAR(k[0].b0, 1.53512485958697, 1e-12);
  EXPECT_NEAR(k[0].b1, -2.69169618940638, 1e-12);
  EXPECT_NEAR(k[0].b2, 1.19839281085285, 1e-12);
  EXPECT_NEAR(k[0].a1, -1.69065929318241, 1e-12);
  EXPECT_NEAR(k[0].a2, 0.73248077421585, 1e-12);
  EXPECT_EQ(k[1].b0, 1.0);
  EXPECT_EQ(k[1].b1, -2.0);
  EXPECT_EQ(k[1].b2, 1.0);
  EXPECT_NEAR(k[1].a1, -1.99004745483398, 1e-12);
  EXPECT_NEAR(k[1].a2, 0.99007225036621, 1e-12);
}

TEST(MetersLoudness, BlockLengthAndChannels) {
  struct Case {
    uint32_t rate, channels, block, expected_channels;
  };
  const Case cases[] = {{48000, 2, 4800, 2}, {44100, 1, 4410, 1}, {10, 1, 1, 1},
                        {19, 0, 1, 1},       {20, 5, 2, 2},       {0, 2, 1, 2}};
  for (const Case& c : cases) {
    const LoudnessMeter m(c.rate, c.channels);
    EXPECT_EQ(m.block_length(), c.block) << c.rate;
    EXPECT_EQ(m.channels(), c.expected_channels) << c.channels;
  }
}

TEST(MetersLoudness, FullScale997HzSine) {
  const auto x = loudness_sine(997.0, 1.0, 0.4, 48000);
  LoudnessMeter mono(48000, 1);
  mono.process(x, {});
  EXPECT_NEAR(mono.momentary(), -3.01, 0.02);
  LoudnessMeter stereo(48000, 2);
  stereo.process(x, x);
  EXPECT_NEAR(stereo.momentary(), 0.0, 0.02);
  // The right slice of a one-channel meter is ignored.
  LoudnessMeter ignored(48000, 1);
  ignored.process(x, x);
  EXPECT_EQ(ignored.momentary(), mono.momentary());
}

TEST(MetersLoudness, KWeightingHoldsAtEveryRate) {
  // The designs for other rates give the same reading of a 997 Hz sine. (The
  // high-pass keeps its numerator 1, -2, 1 undivided, as the standard's table
  // does at 48 kHz, so its pass-band gain drifts slightly with the rate: at
  // 192 kHz the reading is 0.026 dB lower.)
  for (uint32_t rate : {32000u, 44100u, 88200u, 96000u}) {
    const auto x = loudness_sine(997.0, 1.0, 0.4, rate);
    LoudnessMeter m(rate, 1);
    m.process(x, {});
    EXPECT_NEAR(m.momentary(), -3.01, 0.02) << rate;
  }
}

TEST(MetersLoudness, StereoSineAtMinus23DbfsReadsMinus23Lufs) {
  const auto x = loudness_sine(1000.0, std::pow(10.0, -23.0 / 20.0), 20.0, 48000);
  EXPECT_NEAR(integrated_lufs(x, x, 48000), -23.0, 0.1);
  // Fed in uneven pieces the meter gives the same answer.
  LoudnessMeter m(48000, 2);
  for (size_t at = 0; at < x.size();) {
    const size_t n = std::min<size_t>(1237, x.size() - at);
    m.process(std::span<const float>(x).subspan(at, n), std::span<const float>(x).subspan(at, n));
    at += n;
  }
  EXPECT_EQ(m.history().size(), 200u);
  EXPECT_EQ(m.integrated(), integrated_lufs(x, x, 48000));
  EXPECT_NEAR(m.short_term(), -23.0, 0.1);
}

TEST(MetersLoudness, ValuesNeedEnoughBlocks) {
  const auto x399 = loudness_sine(1000.0, 0.5, 0.399, 48000);
  LoudnessMeter m(48000, 2);
  m.process(x399, x399);
  EXPECT_EQ(m.momentary(), -200.0);
  EXPECT_EQ(m.integrated(), -200.0);
  const auto x29 = loudness_sine(1000.0, 0.5, 2.9, 48000);
  LoudnessMeter a(48000, 1);
  a.process(x29, {});
  EXPECT_EQ(a.short_term(), -200.0);
  EXPECT_GT(a.momentary(), -20.0);
  const auto x3 = loudness_sine(1000.0, 0.5, 3.0, 48000);
  LoudnessMeter b(48000, 1);
  b.process(x3, {});
  EXPECT_GT(b.short_term(), -20.0);
}

TEST(MetersLoudness, BlockHistoryIsEachChannelFilteredSampleBySample) {
  // The history against the definition, one filter step at a time: per
  // frame the left square, then the right one, added to the block's sum.
  // Different signals on the two sides, fed in uneven pieces, for a mono
  // and a stereo meter.
  constexpr uint32_t kRate = 8000;
  const auto left = loudness_sine(440.0, 0.7, 1.3, kRate);
  const auto right = loudness_sine(3100.0, 0.2, 1.3, kRate);
  for (uint32_t channels : {1u, 2u}) {
    std::array<std::array<tonvel_dsp::analysis::meters::KStage, 2>, 2> k = {k_weighting(kRate), k_weighting(kRate)};
    std::vector<double> want;
    double sum = 0.0;
    uint32_t count = 0;
    for (size_t i = 0; i < left.size(); ++i) {
      const double l = k[0][1].tick(k[0][0].tick(left[i]));
      sum += l * l;
      if (channels == 2) {
        const double r = k[1][1].tick(k[1][0].tick(right[i]));
        sum += r * r;
      }
      if (++count == kRate / 10) {
        want.push_back(sum / (kRate / 10));
        sum = 0.0;
        count = 0;
      }
    }
    LoudnessMeter m(kRate, channels);
    size_t at = 0;
    for (size_t piece : {size_t{1}, size_t{799}, size_t{801}, size_t{3000}}) {
      m.process(std::span<const float>(left).subspan(at, piece), std::span<const float>(right).subspan(at, piece));
      at += piece;
    }
    m.process(std::span<const float>(left).subspan(at), std::span<const float>(right).subspan(at));
    EXPECT_EQ(m.history(), want) << channels << " channels";
  }
}

TEST(MetersLoudness, ShortRightSliceCountsAsZeros) {
  const auto x = loudness_sine(1000.0, 0.5, 1.0, 48000);
  const std::vector<float> zeros(x.size(), 0.0f);
  LoudnessMeter padded(48000, 2);
  padded.process(x, std::span<const float>(x).subspan(0, 1000));
  std::vector<float> right(x.size(), 0.0f);
  std::copy(x.begin(), x.begin() + 1000, right.begin());
  LoudnessMeter explicit_zeros(48000, 2);
  explicit_zeros.process(x, right);
  EXPECT_EQ(padded.history(), explicit_zeros.history());
  EXPECT_EQ(integrated_lufs(x, std::span<const float>(x).subspan(0, 1000), 48000),
            explicit_zeros.integrated());
}

TEST(MetersLoudness, AbsoluteGateDropsVeryQuietAudio) {
  // A 1 kHz sine in one channel at about -75 LUFS.
  const auto x = loudness_sine(1000.0, std::pow(10.0, -72.0 / 20.0), 5.0, 48000);
  LoudnessMeter m(48000, 1);
  m.process(x, {});
  EXPECT_NEAR(m.momentary(), -75.0, 0.2);
  EXPECT_EQ(m.integrated(), -200.0);
  LoudnessMeter silent(48000, 2);
  const std::vector<float> zeros(48000, 0.0f);
  silent.process(zeros, zeros);
  EXPECT_EQ(silent.integrated(), -200.0);
  EXPECT_EQ(silent.momentary(), -200.0);
}

TEST(MetersLoudness, RelativeGateKeepsOnlyTheLoudPassage) {
  const uint32_t rate = 48000;
  auto loud = loudness_sine(1000.0, std::pow(10.0, -20.0 / 20.0), 20.0, rate);
  const auto quiet = loudness_sine(1000.0, std::pow(10.0, -40.0 / 20.0), 60.0, rate);
  LoudnessMeter loud_only(rate, 2);
  loud_only.process(loud, loud);
  loud.insert(loud.end(), quiet.begin(), quiet.end());
  const double both = integrated_lufs(loud, loud, rate);
  // Only the three windows that straddle the change add anything quieter.
  EXPECT_NEAR(both, loud_only.integrated(), 0.05);
  EXPECT_NEAR(both, -20.0, 0.1);
}

TEST(MetersLoudness, GatingWindowsFollowTheDefinition) {
  // Blocks of one sample at 10 Hz make the history easy to control: with
  // b0 = 1 and the filters' slow poles a constant in is not a constant out, so
  // check the gating arithmetic against the meter's own history instead.
  LoudnessMeter m(10, 1);
  std::vector<float> x;
  for (int i = 0; i < 40; ++i) x.push_back(i < 20 ? 0.5f : 0.005f);
  m.process(x, {});
  const auto& h = m.history();
  ASSERT_EQ(h.size(), 40u);
  auto L = [](double z) { return z > 1e-20 ? 10.0 * std::log10(z) - 0.691 : -200.0; };
  std::vector<double> kept;
  for (size_t j = 0; j + 4 <= h.size(); ++j) {
    const double z = (h[j] + h[j + 1] + h[j + 2] + h[j + 3]) / 4.0;
    if (z > 1e-20 && L(z) > -70.0) kept.push_back(z);
  }
  double sum = 0;
  for (double z : kept) sum += z;
  const double threshold = L(sum / kept.size()) - 10.0;
  double gated = 0;
  int count = 0;
  for (double z : kept) {
    if (L(z) > threshold) gated += z, ++count;
  }
  EXPECT_NEAR(m.integrated(), L(gated / count), 1e-9);
}

}  // namespace
