// Quantisation with the deterministic dither, and the sample layouts of the
// readers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "file/pcm.hpp"

namespace tonvel_render::file {
namespace {

// Traced at 16 bits: ±0.5/32768 scales to ±0.5 and rounds away from zero to ±1, and 1.5/32768
// gives 2. NaN and −inf become 0 and count only as non-finite. 1.0 gives 32768 and 2.0 gives
// 65536; both clamp to 32767, which makes two clips.
TEST(Pcm, QuantisesRoundingHalfAwayAndCountsClipsAndNonFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  AudioData audio;
  audio.sample_rate = 48000;
  audio.channels = {{1.0f, -1.0f, 0.5f / 32768, -0.5f / 32768, 1.5f / 32768, nan, -inf, 2.0f}};
  const Quantised q = to_pcm(audio, 16, false, 0);
  // 1.0 is 32768, out of range: clamped and counted; -1.0 fits exactly.
  EXPECT_EQ(q.channels[0], (std::vector<int32_t>{32767, -32768, 1, -1, 2, 0, 0, 32767}));
  EXPECT_EQ(q.clipped_samples, 2u);
  EXPECT_EQ(q.nonfinite_samples, 2u);

  // The same clamping holds at 24 and 32 bits: 1.0 stops one step below 2^(bits − 1), while −1.0
  // reaches the minimum exactly.
  const Quantised q24 = to_pcm(audio, 24, false, 0);
  EXPECT_EQ(q24.channels[0][0], 8388607);
  EXPECT_EQ(q24.channels[0][1], -8388608);
  const Quantised q32 = to_pcm(audio, 32, false, 0);
  EXPECT_EQ(q32.channels[0][0], 2147483647);
  EXPECT_EQ(q32.channels[0][1], -2147483647 - 1);
}


TEST(Pcm, QuantisingAgreesWithStdRoundAtEveryDepth) {
  // Ties on both sides of zero, the halves just beside them, the ends of
  // each range and values far beyond it, plus a sweep of ordinary samples.
  std::vector<float> samples = {0.0f, -0.0f, 1e-30f, -1e-30f, 1.0f, -1.0f, 4.0f, -4.0f, 3e38f, -3e38f};
  for (int step = -40; step <= 40; ++step) {
    // (step + 0.5) / scale is an exact tie at that depth; for example, step 0 at 16 bits scales
    // back to 0.5. The nextafter value lies just inside the tie, toward zero, so its magnitude
    // must round down.
    const double half = 0.5 + step;
    for (double scale : {32768.0, 8388608.0, 2147483648.0}) {
      samples.push_back(static_cast<float>(half / scale));
      samples.push_back(std::nextafter(static_cast<float>(half / scale), 0.0f));
    }
  }
  // An amplitude of 1.1 puts part of the sweep past full scale, so the clamping is compared as
  // well.
  for (int k = 0; k < 2000; ++k) samples.push_back(1.1f * std::sin(0.731f * static_cast<float>(k)));
  AudioData audio;
  audio.sample_rate = 48000;
  audio.channels = {samples};
  for (uint32_t bits : {16u, 24u, 32u}) {
    const double scale = std::ldexp(1.0, static_cast<int>(bits) - 1);
    const Quantised q = to_pcm(audio, bits, false, 0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // The reference is computed in double, where multiplying a float by a power of two is exact.
      // It rounds half away from zero and then clamps to [−scale, scale − 1].
      const double r = std::clamp(std::round(static_cast<double>(samples[i]) * scale), -scale, scale - 1.0);
      ASSERT_EQ(q.channels[0][i], static_cast<int32_t>(r)) << bits << " bits, sample " << samples[i];
    }
  }
}
TEST(Pcm, DitherIsOneSplitMixStreamPerChannel) {
  // Values computed independently from the generator's definition, seed
  // 0x5EED, channel 0 and channel 1.
  AudioData audio;
  audio.sample_rate = 48000;
  // Both channels get the same input, so any difference between their outputs comes from the
  // dither alone. For example, 0.1 × 32768 = 3276.8 comes out as 3277 on one channel and 3276 on
  // the other.
  const std::vector<float> x{0.0f, 0.1f, -0.3f, 0.00001f, 0.5f};
  audio.channels = {x, x};
  const Quantised q = to_pcm(audio, 16, true, 0x5EED);
  EXPECT_EQ(q.channels[0], (std::vector<int32_t>{0, 3277, -9830, 0, 16383}));
  EXPECT_EQ(q.channels[1], (std::vector<int32_t>{0, 3276, -9831, 1, 16384}));
  // The same seed repeats the output exactly, and another seed changes it.
  EXPECT_EQ(to_pcm(audio, 16, true, 0x5EED).channels, q.channels);
  EXPECT_NE(to_pcm(audio, 16, true, 1).channels, q.channels);
}

// The first case with several bad values shows which one is reported: {9, 1, 3} names the channel
// count, and {2, 999, 3} names the rate. The two accepted cases sit at the edges: 8 channels at
// 1000 Hz in 8-bit PCM, and 1 channel at 768000 Hz in 64-bit float.
TEST(Pcm, ChecksChannelsThenRateThenSize) {
  struct Case {
    uint64_t channels, rate;
    uint32_t bits;
    bool is_float;
    const char* message;
  };
  const Case cases[] = {
      {0, 48000, 16, false, "unsupported channel count 0"},
      {9, 1, 3, false, "unsupported channel count 9"},
      {2, 999, 3, false, "unsupported sample rate 999 Hz"},
      {2, 768001, 16, false, "unsupported sample rate 768001 Hz"},
      {2, 48000, 12, false, "unsupported sample size: 12-bit PCM"},
      {2, 48000, 16, true, "unsupported sample size: 16-bit float"},
      {2, 48000, 64, false, "unsupported sample size: 64-bit PCM"},
      {8, 1000, 8, false, nullptr},
      {1, 768000, 64, true, nullptr},
  };
  for (const Case& c : cases) {
    auto result = check_format(c.channels, c.rate, c.bits, c.is_float, 8);
    if (c.message == nullptr) {
      EXPECT_TRUE(result.has_value());
    } else {
      ASSERT_FALSE(result.has_value()) << c.message;
      EXPECT_EQ(result.error(), c.message);
    }
  }
}

TEST(Pcm, DeinterleavesEveryLayout) {
  const ReadLimits limits;
  struct Case {
    SampleLayout layout;
    std::vector<uint8_t> bytes;
    std::vector<float> expected;  // one channel
  };
  // Judging by the cases, the layout fields are channels, bits, float, big-endian and unsigned.
  // Traces: unsigned 0xFF is 255 − 128 = 127, giving 127/128; big-endian 0xC0000000 is −2^30 /
  // 2^31 = −0.5; little-endian bytes 00 00 C0 3F are the float 1.5.
  const Case cases[] = {
      {{1, 8, false, false, true}, {0x80, 0x00, 0xFF}, {0.0f, -1.0f, 127.0f / 128}},
      {{1, 8, false, false, false}, {0x80, 0x7F}, {-1.0f, 127.0f / 128}},
      {{1, 16, false, false, false}, {0x00, 0x80, 0x01, 0x00}, {-1.0f, 1.0f / 32768}},
      {{1, 16, false, true, false}, {0x00, 0x01, 0x80, 0x00}, {1.0f / 32768, -1.0f}},
      {{1, 24, false, false, false}, {0xFF, 0xFF, 0x7F}, {8388607.0f / 8388608}},
      {{1, 32, false, true, false}, {0xC0, 0, 0, 0}, {-0.5f}},
      {{1, 32, true, false, false}, {0, 0, 0xC0, 0x3F, 0, 0, 0xC0, 0x7F}, {1.5f, 0.0f}},  // NaN -> 0
      {{1, 64, true, true, false}, {0x3F, 0xD0, 0, 0, 0, 0, 0, 0}, {0.25f}},
      // 2^31 − 1 rounds to the nearest float, 2^31: the sample reads as 1.
      {{1, 32, false, false, false}, {0xFF, 0xFF, 0xFF, 0x7F}, {1.0f}},
      // Minus infinity becomes 0; a subnormal is kept as it is.
      {{1, 32, true, false, false}, {0, 0, 0x80, 0xFF, 1, 0, 0, 0}, {0.0f, 1e-45f}},
      // A double beyond the float range rounds to infinity, and so to 0.
      {{1, 64, true, false, false}, {0, 0, 0, 0, 0, 0, 0xE0, 0x7F, 0, 0, 0, 0, 0, 0, 0xD0, 0xBF}, {0.0f, -0.25f}},
      // A trailing partial frame is dropped.
      {{1, 16, false, false, false}, {0x00, 0x40, 0x12}, {0.5f}},
  };
  for (const Case& c : cases) {
    auto channels = deinterleave(c.bytes, c.layout, limits);
    ASSERT_TRUE(channels.has_value());
    EXPECT_EQ((*channels)[0], c.expected);
  }
  ReadLimits small;
  small.max_frames = 1;
  // Eight bytes of 2-channel 16-bit audio hold 2 frames, one more than max_frames allows.
  auto refused = deinterleave(std::vector<uint8_t>(8), SampleLayout{2, 16, false, false, false}, small);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "file holds 2 frames, more than the limit of 1");
}

TEST(Pcm, InterleavesEveryIntegerSizeInBothByteOrdersWithinItsBytes) {
  // One to three channels of three frames, written into a larger buffer
  // whose bytes after the samples must stay as they were.
  const std::vector<std::vector<float>> signals = {
      {0.5f, -0.25f, -1.0f}, {0.123456f, 0.99999f, -0.0001f}, {-0.75f, 0.0f, 0.333f}};
  struct Case {
    SampleFormat format;
    bool big_endian;
  };
  const Case cases[] = {{SampleFormat::Pcm16, false}, {SampleFormat::Pcm16, true},
                        {SampleFormat::Pcm24, false}, {SampleFormat::Pcm24, true},
                        {SampleFormat::Pcm32, false}, {SampleFormat::Pcm32, true}};
  for (std::size_t count = 1; count <= signals.size(); ++count) {
    const std::vector<std::vector<float>> audio(signals.begin(), signals.begin() + static_cast<std::ptrdiff_t>(count));
    std::vector<const float*> channels;
    for (const std::vector<float>& channel : audio) channels.push_back(channel.data());
    for (const Case& c : cases) {
      const uint32_t bytes = sample_bytes(c.format);
      const Quantised q = to_pcm(AudioData{audio, 48000}, sample_bits(c.format), false, 0);
      std::vector<uint8_t> want;
      for (std::size_t f = 0; f < 3; ++f) {
        for (std::size_t ch = 0; ch < count; ++ch) {
          const auto v = static_cast<uint32_t>(q.channels[ch][f]);
          for (uint32_t b = 0; b < bytes; ++b) {
            // In big-endian order the most significant byte comes first; for 24-bit, b = 0 takes
            // shift 16.
            const uint32_t shift = 8 * (c.big_endian ? bytes - 1 - b : b);
            want.push_back(static_cast<uint8_t>(v >> shift));
          }
        }
      }
      // The samples are written into a buffer filled with 0xA5 and 4 bytes longer than needed;
      // those 4 guard bytes must come out unchanged.
      std::vector<uint8_t> got(want.size() + 4, 0xA5);
      // Built with dither off and seed 0, like the to_pcm call above, so the encoder must produce
      // the same integers as to_pcm, only laid out frame by frame.
      SampleEncoder encoder(static_cast<uint32_t>(count), c.format, false, 0);
      encoder.interleave(channels, 3, c.big_endian, got.data());
      EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(want.size())), want)
          << count << " channels, " << bytes << " bytes, big endian " << c.big_endian;
      EXPECT_EQ(std::vector<uint8_t>(got.end() - 4, got.end()), std::vector<uint8_t>(4, 0xA5));
    }
  }
}

}  // namespace
}  // namespace tonvel_render::file
