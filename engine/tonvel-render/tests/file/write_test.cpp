// Encoding checks, FLAC through the file layer, and writing and reading
// files on disk.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/raw_pcm.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_render/file.hpp"

namespace tonvel_render::file {
namespace {

namespace fs = std::filesystem;
using tonvel_render::testing::read_bytes;
using tonvel_testing::TempDir;
using tonvel_render::testing::write_bytes;

EncodeOptions options(FileFormat format, SampleFormat sample_format) {
  EncodeOptions o;
  o.format = format;
  o.sample_format = sample_format;
  return o;
}

// The amplitudes of 0.8 and 0.6 keep every sample inside full scale, so no format clips this
// signal.
AudioData ramp_stereo(uint32_t rate, size_t frames) {
  std::vector<float> left(frames), right(frames);
  for (size_t i = 0; i < frames; ++i) {
    left[i] = std::sin(static_cast<float>(i) * 0.01f) * 0.8f;
    right[i] = std::cos(static_cast<float>(i) * 0.013f) * 0.6f;
  }
  return AudioData::stereo(rate, std::move(left), std::move(right));
}

TEST(AudioFile, FromExtension) {
  struct Case {
    const char* path;
    std::optional<FileFormat> format;
  };
  // Matching ignores case and uses only the final extension of the file name. "i.tar.flac" gives
  // FLAC, and a dot in a folder name is not an extension. A bare name, an empty extension, a
  // trailing separator and non-ASCII bytes in place of a letter all give no format.
  const Case cases[] = {
      {"a.wav", FileFormat::Wav},    {"dir.x/b.WAVE", FileFormat::Wav}, {"c.aif", FileFormat::Aiff},
      {"d.AIFF", FileFormat::Aiff},  {"e.AiFc", FileFormat::Aiff},      {"f.flac", FileFormat::Flac},
      {"g.mp3", std::nullopt},       {"wav", std::nullopt},             {"h.", std::nullopt},
      {"dir.wav/", std::nullopt},    {"i.tar.flac", FileFormat::Flac},  {"j.fl\xC3\x81" "c", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(from_extension(c.path), c.format) << c.path;
}

TEST(AudioFile, EncodeChecksInOrder) {
  const AudioData none{{}, 48000};
  const AudioData nine{std::vector<std::vector<float>>(9, std::vector<float>(1)), 48000};
  const AudioData uneven{{{0.0f}, {0.0f, 0.0f}}, 0};
  const AudioData fast{{{0.0f}}, 768001};
  const AudioData three{{{0.0f}, {0.0f}, {0.0f}}, 48000};
  struct Case {
    const AudioData* audio;
    EncodeOptions options;
    std::string message;
  };
  // The order of checks shows in which message wins. "uneven" also has rate 0 but reports its
  // lengths, so lengths come before the rate. Three channels with Float32 report the sample
  // format, so FLAC's format check comes before its channel check.
  const Case cases[] = {
      {&none, options(FileFormat::Wav, SampleFormat::Pcm16), "audio must have 1 to 8 channels"},
      {&nine, options(FileFormat::Wav, SampleFormat::Pcm16), "audio must have 1 to 8 channels"},
      {&uneven, options(FileFormat::Wav, SampleFormat::Pcm16), "channels have different lengths"},
      {&fast, options(FileFormat::Wav, SampleFormat::Pcm16), "invalid sample rate 768001"},
      {&three, options(FileFormat::Flac, SampleFormat::Float32), "FLAC export supports 16-bit and 24-bit PCM"},
      {&three, options(FileFormat::Flac, SampleFormat::Pcm32), "FLAC export supports 16-bit and 24-bit PCM"},
      {&three, options(FileFormat::Flac, SampleFormat::Pcm16), "the FLAC writer supports one or two channels"},
      {&fast, options(FileFormat::Aiff, SampleFormat::Pcm16), "invalid sample rate 768001"},
  };
  for (const Case& c : cases) {
    auto result = encode_audio(*c.audio, c.options);
    ASSERT_FALSE(result.has_value()) << c.message;
    EXPECT_EQ(result.error(), c.message);
  }
  // 700000 Hz passes the general bound of 768000 but fails the FLAC-specific limit.
  const AudioData flac_fast{{{0.0f}}, 700000};
  EXPECT_EQ(encode_audio(flac_fast, options(FileFormat::Flac, SampleFormat::Pcm16)).error(),
            "sample rate 700000 Hz cannot be stored in FLAC");
}

TEST(AudioFile, CountsAndDeterminismInEveryFormat) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  AudioData audio{{{0.25f, nan, 1.0f, -1.0f, 0.1f, 0.7f}}, 48000};
  struct Case {
    FileFormat format;
    SampleFormat sample;
    uint64_t clipped;
  };
  // The expected clipping counts show that one full-scale sample clips in every PCM form, while
  // float forms count no clipping.
  const Case cases[] = {
      {FileFormat::Wav, SampleFormat::Pcm16, 1},   {FileFormat::Wav, SampleFormat::Pcm24, 1},
      {FileFormat::Wav, SampleFormat::Pcm32, 1},   {FileFormat::Wav, SampleFormat::Float32, 0},
      {FileFormat::Wav, SampleFormat::Float64, 0}, {FileFormat::Aiff, SampleFormat::Pcm16, 1},
      {FileFormat::Aiff, SampleFormat::Float32, 0}, {FileFormat::Flac, SampleFormat::Pcm16, 1},
      {FileFormat::Flac, SampleFormat::Pcm24, 1},
  };
  for (const Case& c : cases) {
    EncodeOptions o = options(c.format, c.sample);
    // With dither on, a fixed seed must make two encodes byte-identical.
    o.dither = true;
    o.seed = 24301;
    auto first = encode_audio(audio, o);
    auto second = encode_audio(audio, o);
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_EQ(first->bytes, second->bytes);
    EXPECT_EQ(first->frames, 6u);
    EXPECT_EQ(first->nonfinite_samples, 1u);
    EXPECT_EQ(first->clipped_samples, c.clipped);
    auto back = decode_audio(first->bytes, ReadLimits{});
    ASSERT_TRUE(back.has_value()) << back.error();
    // The NaN is counted as non-finite and written as zero, so it reads back as 0.0.
    EXPECT_EQ(back->audio.channels[0][1], 0.0f);  // the NaN
  }
}

TEST(AudioFile, FlacThroughTheFileLayer) {
  const AudioData audio = ramp_stereo(44100, 10000);
  for (SampleFormat f : {SampleFormat::Pcm16, SampleFormat::Pcm24}) {
    auto encoded = encode_audio(audio, options(FileFormat::Flac, f));
    ASSERT_TRUE(encoded.has_value());
    auto decoded = decode_audio(encoded->bytes, ReadLimits{});
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->format, FileFormat::Flac);
    EXPECT_FALSE(decoded->is_float);
    EXPECT_EQ(decoded->bits_per_sample, f == SampleFormat::Pcm16 ? 16u : 24u);
    const double step = f == SampleFormat::Pcm16 ? 1.0 / 32768 : 1.0 / 8388608;
    for (size_t c = 0; c < 2; ++c) {
      ASSERT_EQ(decoded->audio.channels[c].size(), 10000u);
      for (size_t i = 0; i < 10000; i += 97) {
        // Each checked sample, every 97th frame, must lie within half a quantisation step of the
        // input, plus a small allowance for float rounding.
        EXPECT_NEAR(decoded->audio.channels[c][i], audio.channels[c][i], step / 2 + 1e-9);
      }
    }
  }
  ReadLimits mono_only;
  // The channel limit is applied to FLAC input too, and refuses the stereo stream with the same
  // message the WAV reader uses.
  mono_only.max_channels = 1;
  auto stereo = encode_audio(audio, options(FileFormat::Flac, SampleFormat::Pcm16));
  EXPECT_EQ(decode_audio(stereo->bytes, mono_only).error(), "unsupported channel count 2");
}

class AudioFiles : public ::testing::Test {
 protected:
  // Each test gets its own temporary folder, so the folder-content checks below see only that
  // test's files.
  TempDir dir;
};

TEST_F(AudioFiles, WritesAndReadsBack) {
  const fs::path path = dir / "mix.wav";
  const AudioData audio = ramp_stereo(48000, 1000);
  auto report = write_audio_file(path, audio, options(FileFormat::Wav, SampleFormat::Float32));
  ASSERT_TRUE(report.has_value()) << report.error();
  EXPECT_EQ(report->bytes, fs::file_size(path));
  EXPECT_EQ(report->frames, 1000u);
  auto back = read_audio_file(path, ReadLimits{});
  ASSERT_TRUE(back.has_value()) << back.error();
  // Float32 stores the floats unchanged, so exact equality holds. The single entry in the folder
  // shows the write left no side file behind.
  EXPECT_EQ(back->audio.channels, audio.channels);
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(AudioFiles, NeverReplacesWithoutTheOption) {
  const fs::path path = dir / "taken.aiff";
  write_bytes(path, {'k', 'e', 'e', 'p'});
  const AudioData audio = ramp_stereo(48000, 10);
  // Fails before encoding: even audio that cannot be encoded gets this
  // message.
  const AudioData invalid{{}, 0};
  // The existing-file check runs before encoding. The audio with no channels and rate 0 therefore
  // gets this message rather than an encoding error, and the file keeps its four bytes.
  for (const AudioData* a : {&audio, &invalid}) {
    auto refused = write_audio_file(path, *a, options(FileFormat::Aiff, SampleFormat::Pcm16));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), path.string() + " already exists (pass the overwrite option to replace it)");
  }
  EXPECT_EQ(read_bytes(path), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));

  EncodeOptions overwrite = options(FileFormat::Aiff, SampleFormat::Pcm16);
  overwrite.overwrite = true;
  ASSERT_TRUE(write_audio_file(path, audio, overwrite).has_value());
  EXPECT_TRUE(read_audio_file(path, ReadLimits{}).has_value());

  const fs::path folder = dir / "folder.wav";
  fs::create_directory(folder);
  // Even with overwrite set, a directory at the destination is refused and not replaced.
  EXPECT_EQ(write_audio_file(folder, audio, overwrite).error(), folder.string() + " is a directory");
  // A trailing empty component gives a path with no file name, which write_atomic refuses before
  // touching the disk.
  const fs::path no_name = dir.path() / "nothing" / "";
  EXPECT_EQ(write_atomic(no_name, std::vector<uint8_t>{1}, true).error(),
            no_name.string() + " has no file name");
}

TEST_F(AudioFiles, WriteFailureNamesTheDestination) {
  const fs::path nowhere = dir / "no-such-folder" / "a.wav";
  auto refused = write_audio_file(nowhere, ramp_stereo(8000, 4), options(FileFormat::Wav, SampleFormat::Pcm16));
  ASSERT_FALSE(refused.has_value());
  // The message names the destination and the system's reason, and the folder stays empty, so
  // nothing is left behind on failure.
  EXPECT_EQ(refused.error(), "cannot write " + nowhere.string() + ": No such file or directory");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(AudioFiles, ReadErrorsNameThePath) {
  const fs::path missing = dir / "missing.wav";
  EXPECT_EQ(read_audio_file(missing, ReadLimits{}).error(),
            "cannot read " + missing.string() + ": No such file or directory");
  // A directory is refused before any decoding, with its own message.
  EXPECT_EQ(read_audio_file(dir.path(), ReadLimits{}).error(), dir.path().string() + " is not a regular file");
  const fs::path junk = dir / "junk.wav";
  write_bytes(junk, std::vector<uint8_t>(100, 7));
  EXPECT_EQ(read_audio_file(junk, ReadLimits{}).error(),
            junk.string() + ": unrecognised audio file (expected WAV, AIFF or FLAC)");
  ReadLimits small;
  small.max_bytes = 99;
  // The size limit is checked before format detection, so the 100 junk bytes report their size
  // instead of an unrecognised format.
  EXPECT_EQ(read_audio_file(junk, small).error(), junk.string() + " is 100 bytes, more than the limit of 99");
}

}  // namespace
}  // namespace tonvel_render::file
