// Writing a file piece by piece: the bytes of the whole-audio writer in
// every container and sample format, the length limits, and nothing left
// behind by a writer that fails or is abandoned.

#include "tonvel_render/file_writer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "support/raw_pcm.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_render::file {
namespace {

namespace fs = std::filesystem;
using tonvel_render::testing::read_bytes;
using tonvel_testing::TempDir;

// Left swings to ±1.2, so integer formats must clip it, while right stays within ±0.3; left[17] is
// NaN, which is why every report below expects exactly one non-finite sample.
AudioData noisy_stereo(size_t frames) {
  std::vector<float> left(frames), right(frames);
  for (size_t i = 0; i < frames; ++i) {
    left[i] = std::sin(static_cast<float>(i) * 0.03f) * 1.2f;  // clips
    right[i] = std::cos(static_cast<float>(i) * 0.007f) * 0.3f;
  }
  left[17] = std::nanf("");
  return AudioData::stereo(44100, std::move(left), std::move(right));
}

// Counts the entries directly inside folder, without recursing, so a leftover temporary beside the
// finished files would raise the count.
size_t entries(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(FileWriter, PiecesGiveTheBytesOfTheWholeWrite) {
  TempDir dir;
  const AudioData audio = noisy_stereo(10001);
  struct Case {
    FileFormat format;
    SampleFormat samples;
    bool dither;
  };
  // Dither is switched on in some cases, so the pieced writer's dithered samples must still match
  // the whole-audio encode byte for byte.
  const Case cases[] = {
      {FileFormat::Wav, SampleFormat::Pcm16, true},    {FileFormat::Wav, SampleFormat::Pcm24, true},
      {FileFormat::Wav, SampleFormat::Pcm32, false},   {FileFormat::Wav, SampleFormat::Float32, false},
      {FileFormat::Aiff, SampleFormat::Pcm24, true},   {FileFormat::Aiff, SampleFormat::Float64, false},
      {FileFormat::Flac, SampleFormat::Pcm16, true},   {FileFormat::Flac, SampleFormat::Pcm24, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    EncodeOptions options;
    options.format = c.format;
    options.sample_format = c.samples;
    options.dither = c.dither;
    auto whole = encode_audio(audio, options);
    ASSERT_TRUE(whole.has_value());
    // Pieces of one frame; of 777 frames, which leaves a short last piece of 10001 − 12 × 777 =
    // 677; and of 20000, more than the whole audio, so write is called only once.
    for (uint64_t piece : {uint64_t{1}, uint64_t{777}, uint64_t{20000}}) {
      const fs::path path = dir / ("piece" + std::to_string(n++));
      auto writer = FileWriter::create(path, 2, 44100, options);
      ASSERT_TRUE(writer.has_value()) << writer.error();
      for (uint64_t first = 0; first < audio.frames(); first += piece) {
        // Shortens the last piece. With pieces of 777, the last pass has first = 9324 and count =
        // 10001 − 9324 = 677.
        const uint64_t count = std::min(piece, audio.frames() - first);
        // Each write sees frames first to first + count − 1 of both channels, as pointers into the
        // full buffers.
        const std::array<const float*, 2> channels{audio.channels[0].data() + first,
                                                   audio.channels[1].data() + first};
        ASSERT_TRUE(writer->write(channels, count).has_value());
      }
      auto report = writer->finish();
      ASSERT_TRUE(report.has_value()) << report.error();
      EXPECT_EQ(read_bytes(path), whole->bytes) << static_cast<int>(c.format) << "/"
                                                << static_cast<int>(c.samples) << " in pieces of " << piece;
      EXPECT_EQ(report->bytes, whole->bytes.size());
      EXPECT_EQ(report->frames, 10001u);
      EXPECT_EQ(report->clipped_samples, whole->clipped_samples);
      EXPECT_EQ(report->nonfinite_samples, 1u);
    }
  }
  // Only the finished files: no temporary is left beside them.
  EXPECT_EQ(entries(dir.path()), static_cast<size_t>(n));
}

TEST(FileWriter, RefusalsAndAbandonedWritesLeaveNothing) {
  TempDir dir;
  EncodeOptions wav;
  wav.sample_format = SampleFormat::Pcm16;
  EncodeOptions flac = wav;
  flac.format = FileFormat::Flac;
  EncodeOptions flac32 = flac;
  flac32.sample_format = SampleFormat::Pcm32;
  struct Case {
    uint32_t channels, rate;
    const EncodeOptions* options;
    std::optional<uint64_t> frames;
    std::string message;
  };
  // The last case declares 2^30 frames up front: at 2 channels × 2 bytes that is 4 GiB, so create
  // refuses the length before any sample is written.
  const Case cases[] = {
      {0, 44100, &wav, {}, "audio must have 1 to 8 channels"},
      {2, 0, &wav, {}, "invalid sample rate 0"},
      {2, 44100, &flac32, {}, "FLAC export supports 16-bit and 24-bit PCM"},
      {3, 44100, &flac, {}, "the FLAC writer supports one or two channels"},
      {2, 44100, &wav, uint64_t{1} << 30,
       "audio is too long for a WAV file (4 GiB limit); render a shorter range or use FLAC"},
  };
  for (const Case& c : cases) {
    // Every case names a.wav; because each one is refused, the path is still free for the next
    // case.
    EXPECT_EQ(FileWriter::create(dir / "a.wav", c.channels, c.rate, *c.options, c.frames).error(), c.message);
  }
  {
    auto abandoned = FileWriter::create(dir / "b.wav", 1, 44100, wav);
    ASSERT_TRUE(abandoned.has_value());
    const float silence[4] = {};
    const float* channel = silence;
    ASSERT_TRUE(abandoned->write(std::span(&channel, 1), 4).has_value());
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FileWriter, AnExistingDestinationIsRefusedNowOrLeftToTheCaller) {
  TempDir dir;
  const fs::path taken = dir / "taken.wav";
  tonvel_testing::write_file(taken, "keep");
  EncodeOptions wav;
  EXPECT_EQ(FileWriter::create(taken, 2, 48000, wav).error(),
            taken.string() + " already exists (pass the overwrite option to replace it)");
  // Left to the caller: the writer is made, but its finish never replaces
  // the file.
  auto later = FileWriter::create(taken, 2, 48000, wav, std::nullopt, ExistingPath::CallerChecks);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->finish().error(), "cannot write " + taken.string() + ": File exists");
  EXPECT_EQ(dir.read("taken.wav"), "keep");
  EXPECT_EQ(entries(dir.path()), 1u);
}

}  // namespace
}  // namespace tonvel_render::file
