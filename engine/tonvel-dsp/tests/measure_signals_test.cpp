// Peak envelope, pitch estimate and stereo measurement.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tonvel_dsp/analysis/measure/peak_envelope.hpp"
#include "tonvel_dsp/analysis/measure/pitch.hpp"
#include "tonvel_dsp/analysis/measure/stereo_measure.hpp"

namespace {

using namespace tonvel_dsp::analysis::measure;

// Each sample is amplitude·sin(2π·freq·i/rate), worked in double from phase 0 and then rounded to
// float.
std::vector<float> measured_sine(double freq, double amplitude, size_t n, double rate) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * freq * i / rate));
  return x;
}

// With block 4 the ten samples split into {0.1,-0.5,0.2,0}, {0.3,NaN,-0.4,0} and {0,-0.05}. Each
// entry is the largest magnitude in its chunk, and the short last chunk still gives one. Block 0
// acts like block 1, one value per sample. A block longer than the input gives a single entry.
TEST(MeasurePeakEnvelope, ChunksAndBlockZero) {
  const std::vector<float> x = {0.1f, -0.5f, 0.2f, 0.0f, 0.3f, NAN, -0.4f, 0.0f, 0.0f, -0.05f};
  EXPECT_EQ(peak_envelope(x, 4), (std::vector<float>{0.5f, 0.4f, 0.05f}));
  EXPECT_EQ(peak_envelope(x, 0).size(), 10u);
  EXPECT_EQ(peak_envelope(x, 0), peak_envelope(x, 1));
  EXPECT_EQ(peak_envelope(x, 0)[5], 0.0f);  // NaN ignored
  EXPECT_EQ(peak_envelope(x, 100), (std::vector<float>{0.5f}));
  EXPECT_TRUE(peak_envelope({}, 4).empty());
}

TEST(MeasurePitch, FindsSinesAcrossTheRange) {
  struct Case {
    double freq;
    size_t n;
  };
  // 441.3 Hz has a period of about 108.77 samples at 48 kHz, so the lag must be refined between
  // whole samples. The tolerance is 0.2% of the frequency, e.g. 0.44 Hz at 220 Hz.
  const Case cases[] = {{220.0, 4800}, {55.0, 4800}, {1000.0, 4800}, {3500.0, 2048}, {441.3, 9600}};
  for (const Case& c : cases) {
    const auto p = estimate_pitch(measured_sine(c.freq, 0.5, c.n, 48000.0), 48000.0f, 20.0f, 5000.0f);
    ASSERT_TRUE(p.has_value()) << c.freq;
    EXPECT_NEAR(p->frequency, c.freq, c.freq * 0.002) << c.freq;
    EXPECT_GT(p->confidence, 0.99f) << c.freq;
    EXPECT_LE(p->confidence, 1.0f);
  }
}

TEST(MeasurePitch, SawtoothReadsItsFundamental) {
  std::vector<float> x(4800);
  // The ramp runs from -0.5 up to 0.5 every 48000/110 ≈ 436.4 samples. Its many harmonics must not
  // pull the estimate off the 110 Hz fundamental.
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(std::fmod(i * 110.0 / 48000.0, 1.0) - 0.5);
  const auto p = estimate_pitch(x, 48000.0f, 20.0f, 5000.0f);
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->frequency, 110.0f, 0.5f);
}

TEST(MeasurePitch, NothingForSilenceShortBuffersOrNoise) {
  EXPECT_FALSE(estimate_pitch(std::vector<float>(4800, 0.0f), 48000.0f, 20.0f, 5000.0f));
  EXPECT_FALSE(estimate_pitch({}, 48000.0f, 20.0f, 5000.0f));
  // m = floor(48000 / 5000) = 9: fewer than 2·(m + 3) = 24 samples give no estimate.
  EXPECT_FALSE(estimate_pitch(measured_sine(3000.0, 0.5, 23, 48000.0), 48000.0f, 20.0f, 5000.0f));
  // White-ish noise has no period deep enough.
  std::vector<float> noise(4800);
  // A xorshift generator with a fixed seed, so the noise is the same on every run.
  uint32_t s = 12345;
  for (float& v : noise) {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    // The top 24 bits of the state, divided by 2^24, lie in [0, 1). Subtracting 0.5 centres them
    // on zero.
    v = static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
  }
  EXPECT_FALSE(estimate_pitch(noise, 48000.0f, 20.0f, 5000.0f));
  const auto a220 = measured_sine(220.0, 0.5, 4800, 48000.0);
  // Bounds the wrong way round leave no lags to search; a rate of 0 none either.
  EXPECT_FALSE(estimate_pitch(a220, 48000.0f, 5000.0f, 20.0f));
  EXPECT_FALSE(estimate_pitch(a220, 0.0f, 20.0f, 5000.0f));
  // NaN bounds open the whole range rather than failing.
  const auto open = estimate_pitch(a220, 48000.0f, NAN, NAN);
  ASSERT_TRUE(open.has_value());
  EXPECT_NEAR(open->frequency, 220.0f, 0.5f);
}

TEST(MeasureStereo, Cases) {
  const auto a = measured_sine(440.0, 0.5, 1000, 48000.0);
  std::vector<float> neg(a.size()), silent(a.size(), 0.0f);
  for (size_t i = 0; i < a.size(); ++i) neg[i] = -a[i];

  // Identical channels give the sine's own RMS, 0.5/√2 ≈ 0.354, as mid level. The 5e-3 margin
  // allows for 1000 samples holding about 9.17 periods of 440 Hz, not a whole number.
  const StereoMeasure same = stereo_measure(a, a);
  EXPECT_NEAR(same.correlation, 1.0f, 1e-6f);
  EXPECT_EQ(same.balance, 0.0f);
  EXPECT_EQ(same.side_rms, 0.0f);
  EXPECT_NEAR(same.mid_rms, 0.5f / std::sqrt(2.0f), 5e-3f);

  const StereoMeasure opposite = stereo_measure(a, neg);
  EXPECT_NEAR(opposite.correlation, -1.0f, 1e-6f);
  EXPECT_EQ(opposite.mid_rms, 0.0f);

  // A silent right channel gives a correlation of 0, not the result of dividing by zero energy.
  // The balance reaches -1 toward the left, and +1 when the sides are swapped.
  const StereoMeasure left_only = stereo_measure(a, silent);
  EXPECT_EQ(left_only.balance, -1.0f);
  EXPECT_EQ(left_only.correlation, 0.0f);
  EXPECT_EQ(stereo_measure(silent, a).balance, 1.0f);

  // One empty channel leaves no common frames, so every field is 0.
  const StereoMeasure empty = stereo_measure({}, a);
  EXPECT_EQ(empty.correlation, 0.0f);
  EXPECT_EQ(empty.balance, 0.0f);
  EXPECT_EQ(empty.mid_rms, 0.0f);
  EXPECT_EQ(empty.side_rms, 0.0f);

  // Only the common frames count.
  std::vector<float> longer = a;
  // The 4000 extra samples of 1.0 would change the correlation if counted. The result is bit-equal
  // to the identical-channel case, so only the first 1000 frames are used.
  longer.resize(5000, 1.0f);
  EXPECT_EQ(stereo_measure(a, longer).correlation, same.correlation);
}

}  // namespace
