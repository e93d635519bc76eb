// Level measurement and normalisation, checked with the analysis module's
// own meters.

#include "tonvel_render/levels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tonvel_dsp/analysis/meters/loudness_meter.hpp"
#include "tonvel_dsp/analysis/meters/true_peak.hpp"

namespace tonvel_render::render {
namespace {

// Every test here renders at this rate, so 48000 frames are one second and `3 * kLevelsRate` is
// three seconds.
constexpr std::uint32_t kLevelsRate = 48000;

// Sample i is amplitude·sin(2π·hz·i/rate), starting at zero phase. At 1000 Hz a period is 48
// samples, so sample 12 lands on the crest and the sample peak equals the amplitude.
std::vector<float> sine(double hz, float amplitude, std::size_t frames) {
  std::vector<float> s(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    s[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / kLevelsRate));
  }
  return s;
}

// Audio with no channels reports -200 for every level, the value the tests treat as nothing
// measured.
TEST(Levels, NoChannelsMeasuresNothing) {
  const Levels l = measure_levels(AudioData{});
  EXPECT_EQ(l.integrated_lufs, -200.0);
  EXPECT_EQ(l.peak_db, -200.0f);
  EXPECT_EQ(l.true_peak_dbtp, -200.0f);
  EXPECT_EQ(l.rms_db, -200.0f);
}

// A mono channel must give the same integrated loudness and RMS as that channel on both sides. For
// a 0.5 sine the peak is 20·log10(0.5) ≈ -6.02 dB. The RMS is 0.5/√2 ≈ 0.354, or about -9.03 dB.
TEST(Levels, MonoIsMeasuredOnBothSides) {
  const std::vector<float> s = sine(1000.0, 0.5f, 3 * kLevelsRate);
  AudioData mono;
  mono.sample_rate = kLevelsRate;
  mono.channels = {s};
  const AudioData stereo = AudioData::stereo(kLevelsRate, s, s);
  const Levels m = measure_levels(mono);
  const Levels st = measure_levels(stereo);
  EXPECT_EQ(m.integrated_lufs, st.integrated_lufs);
  EXPECT_NEAR(m.peak_db, 20.0 * std::log10(0.5), 1e-3);
  EXPECT_NEAR(m.rms_db, 20.0 * std::log10(0.5 / std::sqrt(2.0)), 1e-3);
  EXPECT_EQ(m.rms_db, st.rms_db);
}

// The two channels differ in frequency and amplitude, and one sample of 1.5 is set on the left.
// That makes the sample peak 20·log10(1.5) ≈ +3.52 dB. Loudness and true peak must equal the
// analysis meters exactly, not just approximately.
TEST(Levels, MeasuredInPiecesAsWholeAndAsTheMetersSay) {
  std::vector<float> left = sine(997.0, 0.9f, 2 * kLevelsRate + 123);
  std::vector<float> right = sine(50.0, 0.3f, left.size());
  left[1000] = 1.5f;
  const AudioData audio = AudioData::stereo(kLevelsRate, left, right);
  const Levels whole = measure_levels(audio);

  namespace meters = tonvel_dsp::analysis::meters;
  EXPECT_EQ(whole.true_peak_dbtp, std::fmax(meters::true_peak_dbtp(left, kLevelsRate),
                                            meters::true_peak_dbtp(right, kLevelsRate)));
  EXPECT_EQ(whole.integrated_lufs, meters::integrated_lufs(left, right, kLevelsRate));
  EXPECT_EQ(whole.peak_db, static_cast<float>(20.0 * std::log10(1.5f)));

  // The 96123 frames fed in pieces of 1, 4800 and 65536 leave a shorter last piece each time: 123
  // frames after twenty pieces of 4800, or 30587 after one of 65536. Every level must still match
  // the whole-buffer measurement bit for bit.
  for (std::size_t piece : {std::size_t{1}, std::size_t{4800}, std::size_t{65536}}) {
    LevelMeter meter(2, kLevelsRate);
    for (std::size_t first = 0; first < left.size(); first += piece) {
      const std::size_t n = std::min(piece, left.size() - first);
      const std::array<const float*, 2> channels{left.data() + first, right.data() + first};
      meter.add(channels, n);
    }
    const Levels l = meter.levels();
    EXPECT_EQ(l.integrated_lufs, whole.integrated_lufs) << piece;
    EXPECT_EQ(l.peak_db, whole.peak_db) << piece;
    EXPECT_EQ(l.true_peak_dbtp, whole.true_peak_dbtp) << piece;
    EXPECT_EQ(l.rms_db, whole.rms_db) << piece;
  }
}

// All-zero audio is refused with an error. A 100-frame (about 2 ms) sine is refused as too short
// for loudness, and on refusal the samples must be left exactly as they were.
TEST(Normalize, SilenceAndShortAudioAreRefusedUnchanged) {
  AudioData zeros = AudioData::stereo(kLevelsRate, std::vector<float>(1000), std::vector<float>(1000));
  auto r = normalize(zeros, PeakTarget{-1.0});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "audio is silent; nothing to normalise");

  AudioData blip = AudioData::stereo(kLevelsRate, sine(1000.0, 0.5f, 100), sine(1000.0, 0.5f, 100));
  const AudioData before = blip;
  r = normalize(blip, LoudnessTarget{-16.0, -1.0});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "audio is too quiet or too short for a loudness measurement");
  EXPECT_EQ(blip.channels, before.channels);
}

// The louder channel peaks at 0.25, about -12.04 dB, so a -6 dB target returns a gain of about
// +6.04 dB. The true-peak target is then applied to the already normalised audio.
TEST(Normalize, PeakAndTruePeakTargets) {
  AudioData a = AudioData::stereo(kLevelsRate, sine(997.0, 0.25f, kLevelsRate), sine(997.0, 0.125f, kLevelsRate));
  auto gain = normalize(a, PeakTarget{-6.0});
  ASSERT_TRUE(gain.has_value());
  EXPECT_NEAR(*gain, -6.0 - 20.0 * std::log10(0.25), 1e-4);
  EXPECT_NEAR(measure_levels(a).peak_db, -6.0, 1e-3);

  gain = normalize(a, TruePeakTarget{-1.0});
  ASSERT_TRUE(gain.has_value());
  EXPECT_NEAR(measure_levels(a).true_peak_dbtp, -1.0, 1e-3);
}

// With a 0 dB ceiling there is no headroom to limit the gain here. The result is checked with the
// analysis meter itself, to within 0.1 LU.
TEST(Normalize, LoudnessLandsOnTheTargetAsTheMeterMeasuresIt) {
  AudioData a = AudioData::stereo(kLevelsRate, sine(440.0, 0.05f, 4 * kLevelsRate), sine(660.0, 0.03f, 4 * kLevelsRate));
  auto gain = normalize(a, LoudnessTarget{-20.0, 0.0});
  ASSERT_TRUE(gain.has_value());
  const double lufs = tonvel_dsp::analysis::meters::integrated_lufs(a.channels[0], a.channels[1], kLevelsRate);
  EXPECT_NEAR(lufs, -20.0, 0.1);
}

// The returned gain must be the true-peak headroom, -1 minus the true peak measured before. It
// must also be smaller than the gain the -16 LUFS target alone would ask for.
TEST(Normalize, LoudnessNeverLiftsTheTruePeakAboveTheCeiling) {
  // Quiet, but with one near-full-scale spike: the ceiling wins.
  std::vector<float> s = sine(440.0, 0.01f, 4 * kLevelsRate);
  s[kLevelsRate] = 0.9f;
  AudioData a = AudioData::stereo(kLevelsRate, s, s);
  const Levels before = measure_levels(a);
  auto gain = normalize(a, LoudnessTarget{-16.0, -1.0});
  ASSERT_TRUE(gain.has_value());
  EXPECT_NEAR(*gain, -1.0 - before.true_peak_dbtp, 1e-9);
  EXPECT_LT(*gain, -16.0 - before.integrated_lufs);
  EXPECT_NEAR(measure_levels(a).true_peak_dbtp, -1.0, 1e-3);
}

}  // namespace
}  // namespace tonvel_render::render
