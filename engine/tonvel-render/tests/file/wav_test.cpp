// WAV files: the writer's exact header layouts and the reader's rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/chunks.hpp"
#include "tonvel_render/file.hpp"

namespace tonvel_render::file {
namespace {

using namespace tonvel_render::testing;

// Folds both outcomes of decode_audio into one string, with "(decoded)" standing for success, so
// each case below can compare a single expected message.
std::string wav_read_error(const Bytes& bytes, const ReadLimits& limits = {}) {
  auto decoded = decode_audio(bytes, limits);
  return decoded ? std::string("(decoded)") : decoded.error();
}

// Picks the WAV container and the given sample format; every other option keeps its default.
EncodeOptions wav(SampleFormat format) {
  EncodeOptions o;
  o.format = FileFormat::Wav;
  o.sample_format = format;
  return o;
}

TEST(Wav, HeaderLayouts) {
  const AudioData mono{{{0.5f, -0.5f, 0.25f}}, 44100};
  auto plain = encode_audio(mono, wav(SampleFormat::Pcm16));
  ASSERT_TRUE(plain.has_value());
  // The plain 44-byte layout: RIFF size is 36 header bytes after the size field plus 6 data bytes;
  // format tag 1, one channel, byte rate 44100 × 2 = 88200, block align 2. Samples scale by 32768,
  // so 0.5 becomes 0x4000, -0.5 becomes 0xC000 and 0.25 becomes 0x2000, stored little-endian.
  const Bytes expected_plain = cat({tag("RIFF"), le(36 + 6, 4), tag("WAVE"), tag("fmt "), le(16, 4),
                                    le(1, 2), le(1, 2), le(44100, 4), le(88200, 4), le(2, 2), le(16, 2),
                                    tag("data"), le(6, 4), le(0x4000, 2), le(0xC000, 2), le(0x2000, 2)});
  EXPECT_EQ(plain->bytes, expected_plain);

  // 24-bit stereo: extensible, channel mask 3, one pad byte after the odd
  // data size.
  const AudioData stereo = AudioData::stereo(48000, {0.5f}, {-0.5f});
  auto extensible = encode_audio(stereo, wav(SampleFormat::Pcm24));
  ASSERT_TRUE(extensible.has_value());
  const Bytes guid{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  // The fmt chunk grows to 40 bytes: tag 0xFFFE, byte rate 48000 × 6 = 288000, block align 2
  // channels × 3 bytes = 6, then an extension of 22 bytes holding 24 valid bits, mask 3 and the
  // 16-byte sub-format. RIFF size 60 = 4 + (8 + 40) + 8. At 24 bits, 0.5 × 2^23 = 0x400000.
  const Bytes expected_ext =
      cat({tag("RIFF"), le(60 + 6, 4), tag("WAVE"), tag("fmt "), le(40, 4), le(0xFFFE, 2), le(2, 2),
           le(48000, 4), le(288000, 4), le(6, 2), le(24, 2), le(22, 2), le(24, 2), le(3, 4), guid,
           tag("data"), le(6, 4), le(0x400000, 3), le(0xC00000, 3)});
  EXPECT_EQ(extensible->bytes, expected_ext);
  // The whole file is always the RIFF size plus the 8 bytes of the RIFF tag and size field.
  EXPECT_EQ(extensible->bytes.size(), 68u + 6);

  auto odd = encode_audio(AudioData{{{0.0f}}, 8000}, wav(SampleFormat::Pcm24));
  ASSERT_TRUE(odd.has_value());
  // A single 24-bit sample gives 3 data bytes, so one zero pad byte follows. The pad counts in the
  // RIFF size (60 + 3 + 1 = 64, read from its low byte) but not in the data size.
  EXPECT_EQ(odd->bytes.size(), 68u + 3 + 1);
  EXPECT_EQ(odd->bytes[4], 60 + 3 + 1);
  EXPECT_EQ(odd->bytes.back(), 0);

  auto floats = encode_audio(stereo, wav(SampleFormat::Float32));
  ASSERT_TRUE(floats.has_value());
  // Float output uses tag 3 with an 18-byte fmt chunk whose extension size is 0, plus a fact chunk
  // holding the frame count 1. RIFF size 50 = 4 + (8 + 18) + (8 + 4) + 8. The data is the IEEE bit
  // patterns of 0.5f and -0.5f.
  const Bytes expected_float =
      cat({tag("RIFF"), le(50 + 8, 4), tag("WAVE"), tag("fmt "), le(18, 4), le(3, 2), le(2, 2),
           le(48000, 4), le(384000, 4), le(8, 2), le(32, 2), le(0, 2), tag("fact"), le(4, 4), le(1, 4),
           tag("data"), le(8, 4), le(0x3F000000, 4), le(0xBF000000, 4)});
  EXPECT_EQ(floats->bytes, expected_float);

  // Three 16-bit channels need the extensible form, with mask 0.
  AudioData three{{{0.0f}, {0.0f}, {0.0f}}, 48000};
  auto surround = encode_audio(three, wav(SampleFormat::Pcm16));
  ASSERT_TRUE(surround.has_value());
  // Offset 20 is the low byte of the format tag, and offsets 40 to 43 hold the channel mask inside
  // the extensible fmt chunk.
  EXPECT_EQ(surround->bytes[20], 0xFE);
  EXPECT_EQ(Bytes(surround->bytes.begin() + 40, surround->bytes.begin() + 44), le(0, 4));
}

// Every value used is exactly representable at 16 bits and above, including -1.0 as -32768, so the
// channels must compare equal and not just near.
TEST(Wav, ReadsWhatItWritesInEveryFormat) {
  const AudioData audio = AudioData::stereo(96000, {0.5f, -0.25f, 0.0f, 0.75f}, {-1.0f, 0.125f, 0.5f, 0.0f});
  for (SampleFormat f : {SampleFormat::Pcm16, SampleFormat::Pcm24, SampleFormat::Pcm32,
                         SampleFormat::Float32, SampleFormat::Float64}) {
    auto encoded = encode_audio(audio, wav(f));
    ASSERT_TRUE(encoded.has_value());
    auto decoded = decode_audio(encoded->bytes, ReadLimits{});
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->audio.channels, audio.channels);
    EXPECT_EQ(decoded->audio.sample_rate, 96000u);
    EXPECT_EQ(decoded->format, FileFormat::Wav);
    EXPECT_EQ(decoded->is_float, f == SampleFormat::Float32 || f == SampleFormat::Float64);
  }
}

TEST(Wav, ChunkWalk) {
  const Bytes fmt16 = chunk("fmt ", wav_fmt(1, 1, 8000, 16), false);
  // Five bytes of 16-bit mono make two whole frames and a stray byte. The partial frame is
  // dropped, so cases that read to the end expect two samples.
  const Bytes samples = cat({le(0x4000, 2), le(0xC000, 2), le(0x1234, 1)});  // 2.5 frames
  struct Case {
    const char* what;
    Bytes file;
    std::vector<float> expected;
  };
  // A data size of 0 or one past the end falls back to the bytes present. An odd-sized chunk is
  // followed by a pad byte that is skipped. A later fmt chunk overrides an earlier one, and a
  // second data chunk is ignored. 8-bit data is unsigned around 128, so 0 gives -1 and 255 gives
  // 127/128. An extensible header takes its encoding from the first two bytes of its sub-format,
  // here 3 for float.
  const Case cases[] = {
      {"size 0 reads the rest", riff({fmt16, cat({tag("data"), le(0, 4), samples})}), {0.5f, -0.5f}},
      {"size past the end", riff({fmt16, cat({tag("data"), le(1000, 4), samples})}), {0.5f, -0.5f}},
      {"size honoured", riff({fmt16, cat({tag("data"), le(2, 4), samples})}), {0.5f}},
      {"odd chunk padded", riff({chunk("LIST", Bytes(3, 'x'), false), fmt16, chunk("junk", {1}, false),
                                 chunk("data", le(0x4000, 2), false)}),
       {0.5f}},
      {"later fmt replaces", riff({chunk("fmt ", wav_fmt(1, 2, 8000, 8), false), fmt16,
                                   chunk("data", le(0x4000, 2), false)}),
       {0.5f}},
      {"first data only", riff({fmt16, chunk("data", le(0x4000, 2), false), chunk("data", Bytes(9), false)}),
       {0.5f}},
      {"8-bit unsigned", riff({chunk("fmt ", wav_fmt(1, 1, 8000, 8), false), chunk("data", {128, 0, 255}, false)}),
       {0.0f, -1.0f, 127.0f / 128}},
      {"extensible float",
       riff({chunk("fmt ", cat({wav_fmt(0xFFFE, 1, 8000, 32), le(22, 2), le(32, 2), le(4, 4), le(3, 2), Bytes(14)}), false),
             chunk("data", le(0x3F000000, 4), false)}),
       {0.5f}},
  };
  for (const Case& c : cases) {
    auto decoded = decode_audio(c.file, ReadLimits{});
    ASSERT_TRUE(decoded.has_value()) << c.what << ": " << decoded.error();
    // Only the first channel is compared, which is enough since every case is mono.
    EXPECT_EQ(decoded->audio.channels[0], c.expected) << c.what;
  }
}

TEST(Wav, RefusesMalformedFiles) {
  const Bytes fmt16 = chunk("fmt ", wav_fmt(1, 1, 8000, 16), false);
  const Bytes data = chunk("data", le(0, 2), false);
  struct Case {
    Bytes file;
    std::string message;
  };
  // Among these cases, the extensible header with an extension size of 0 is refused as truncated,
  // a sub-format encoding of 2 is refused like a plain tag of 85, and a block alignment that
  // disagrees with the channels and sample size is refused. An RF64 header, a RIFF form other than
  // WAVE, and a file too short for its tag all fail.
  const Case cases[] = {
      {riff({fmt16}), "WAV file has no data chunk"},
      {riff({data, fmt16}), "WAV data chunk precedes the fmt chunk"},
      {riff({chunk("fmt ", Bytes(14), false), data}), "truncated WAV fmt chunk"},
      {riff({chunk("fmt ", wav_fmt(1, 1, 8000, 16), false, 400)}), "truncated WAV fmt chunk"},
      {riff({chunk("fmt ", cat({wav_fmt(0xFFFE, 1, 8000, 16), le(0, 2), le(16, 2)}), false), data}),
       "truncated WAVE_FORMAT_EXTENSIBLE header"},
      {riff({chunk("fmt ", cat({wav_fmt(0xFFFE, 1, 8000, 16), le(22, 2), le(16, 2), le(4, 4), le(2, 2), Bytes(14)}), false), data}),
       "unsupported WAV encoding (format tag 2); only PCM and IEEE float are read"},
      {riff({chunk("fmt ", wav_fmt(85, 1, 8000, 16), false), data}),
       "unsupported WAV encoding (format tag 85); only PCM and IEEE float are read"},
      {riff({chunk("fmt ", wav_fmt(1, 1, 999, 16), false), data}), "unsupported sample rate 999 Hz"},
      {riff({chunk("fmt ", wav_fmt(1, 1, 768001, 16), false), data}), "unsupported sample rate 768001 Hz"},
      {riff({chunk("fmt ", wav_fmt(1, 9, 8000, 16), false), data}), "unsupported channel count 9"},
      {riff({chunk("fmt ", wav_fmt(3, 1, 8000, 16), false), data}), "unsupported sample size: 16-bit float"},
      {riff({chunk("fmt ", wav_fmt(1, 2, 8000, 16, 2), false), data}), "inconsistent WAV block alignment"},
      {cat({tag("RF64"), Bytes(40)}), "RF64 files are not supported"},
      {cat({tag("RIFF"), le(4, 4), tag("AVI ")}), "unrecognised audio file (expected WAV, AIFF or FLAC)"},
      {Bytes{'R', 'I', 'F'}, "unrecognised audio file (expected WAV, AIFF or FLAC)"},
  };
  for (const Case& c : cases) EXPECT_EQ(wav_read_error(c.file), c.message);

  // The sample-rate bounds are inclusive: 1000 and 768000 Hz decode, while 999 and 768001 are
  // refused above.
  for (uint32_t rate : {1000u, 768000u}) {
    EXPECT_EQ(wav_read_error(riff({chunk("fmt ", wav_fmt(1, 1, rate, 16), false), data})), "(decoded)");
  }
  ReadLimits tiny;
  tiny.max_bytes = 10;
  // The file is a 12-byte RIFF header, a 24-byte fmt chunk and a 10-byte data chunk, 46 bytes in
  // all. It is refused on size before any parsing.
  EXPECT_EQ(wav_read_error(riff({fmt16, data}), tiny), "file is 46 bytes, more than the limit of 10");
}

}  // namespace
}  // namespace tonvel_render::file
