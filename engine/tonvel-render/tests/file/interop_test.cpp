// WAV and AIFF files against the reference `sox` tool: what the writer
// makes, sox reads with the same samples; what sox writes, the reader reads
// exactly.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "file/pcm.hpp"
#include "support/music_like.hpp"
#include "support/raw_pcm.hpp"
#include "support/run_program.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_render/file.hpp"

namespace tonvel_render::file {
namespace {

using namespace tonvel_render::testing;
using tonvel_testing::TempDir;

// Pairs one of our sample formats with the -e encoding name and -b size that sox is given for it.
struct Format {
  SampleFormat sample;
  const char* encoding;  // sox's name
  uint32_t bits;
};
// WeReadWhatSoxWrites picks these by index, so their order matters there.
constexpr Format kFormats[] = {
    {SampleFormat::Pcm16, "signed-integer", 16},  {SampleFormat::Pcm24, "signed-integer", 24},
    {SampleFormat::Pcm32, "signed-integer", 32},  {SampleFormat::Float32, "floating-point", 32},
    {SampleFormat::Float64, "floating-point", 64},
};

struct Container {
  FileFormat format;
  const char* extension;
};
// The extension also tells sox the container of the file it reads, through the file's name.
constexpr Container kContainers[] = {{FileFormat::Wav, "wav"}, {FileFormat::Aiff, "aiff"}};

// Music-like audio on the 24-bit grid: sox holds samples as 32-bit
// integers, so float samples off that grid would change inside sox itself.
AudioData grid_audio(uint32_t channels, uint64_t frames, uint32_t rate) {
  // Integers up to 24 bits fit a float's significand, so dividing by 2^23 gives floats that hold
  // each value exactly; for example, 4194304 becomes 0.5.
  const auto ints = music_like(channels, frames, rate, 24, channels);
  AudioData audio;
  audio.sample_rate = rate;
  for (const auto& ch : ints) {
    std::vector<float>& out = audio.channels.emplace_back(ch.size());
    for (size_t i = 0; i < ch.size(); ++i) out[i] = static_cast<float>(ch[i]) / 8388608.0f;
  }
  return audio;
}

class SoxInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipped rather than failed, so the suite still runs on machines without sox.
    if (!have_program("sox")) GTEST_SKIP() << "sox is not installed (scripts/install-deps)";
  }
  TempDir dir;
};

TEST_F(SoxInterop, SoxReadsWhatWeWrite) {
  for (const Container& container : kContainers) {
    for (const Format& format : kFormats) {
      // Three channels take each container beyond mono and stereo.
      for (uint32_t channels : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << container.extension << ", " << format.bits << "-bit "
                                          << format.encoding << ", " << channels << " channels");
        AudioData audio = grid_audio(channels, 10001, 44100);
        // Full scale: 1.0 is clipped in integer formats; sox itself holds
        // samples as 32-bit integers, so a float file gets -1.0, which it
        // keeps exactly.
        audio.channels[0][5] = is_float_format(format.sample) ? -1.0f : 1.0f;
        EncodeOptions options;
        options.format = container.format;
        options.sample_format = format.sample;
        options.dither = true;
        auto encoded = encode_audio(audio, options);
        ASSERT_TRUE(encoded.has_value());
        const auto file = dir / (std::string("ours.") + container.extension);
        write_bytes(file, encoded->bytes);
        // sox keeps the file's encoding and size when writing raw samples.
        const auto raw = dir / "sox.raw";
        // -L makes the raw output little-endian. The bytes must equal our own interleaving of the
        // same samples under the same options, which include dither, so dithered quantisation has
        // to give the same values every time it is run.
        ASSERT_EQ(run_program({"sox", "-V1", file.string(), "-t", "raw", "-L", raw.string()}), 0);
        EXPECT_TRUE(read_bytes(raw) == interleave(audio, options, false).bytes);
      }
    }
  }
}

TEST_F(SoxInterop, WeReadWhatSoxWrites) {
  struct Case {
    const char* extension;
    const char* type;  // sox's file type
    Format format;
    bool unsigned_8bit;
  };
  // Only the encoding and bits of each Format are used here; the first 8-bit case is written
  // unsigned, the AIFF one signed, and the float cases go through aifc.
  const Case cases[] = {
      {"wav", "wav", {SampleFormat::Pcm16, "unsigned-integer", 8}, true},
      {"wav", "wav", kFormats[0], false},
      {"wav", "wav", kFormats[1], false},
      {"wav", "wav", kFormats[2], false},
      {"wav", "wav", kFormats[3], false},
      {"wav", "wav", kFormats[4], false},
      {"aiff", "aiff", {SampleFormat::Pcm16, "signed-integer", 8}, false},
      {"aiff", "aiff", kFormats[0], false},
      {"aiff", "aiff", kFormats[1], false},
      {"aiff", "aiff", kFormats[2], false},
      {"aifc", "aifc", kFormats[0], false},
      {"aifc", "aifc", kFormats[3], false},
      {"aifc", "aifc", kFormats[4], false},
  };
  for (const Case& c : cases) {
    for (uint32_t channels : {1u, 2u, 3u}) {
      SCOPED_TRACE(::testing::Message() << c.type << ", " << c.format.bits << "-bit " << c.format.encoding
                                        << ", " << channels << " channels");
      // The samples, as raw bytes sox converts, and as the floats we expect.
      const bool is_float = std::string(c.format.encoding) == "floating-point";
      // Float files are filled with values on the 24-bit grid so that float32 holds them exactly.
      const uint32_t int_bits = is_float ? 24 : c.format.bits;
      const auto ints = music_like(channels, 9999, 32000, int_bits, channels + int_bits);
      std::vector<std::vector<float>> expected(channels);
      std::vector<uint8_t> raw;
      for (size_t i = 0; i < ints[0].size(); ++i) {
        for (uint32_t ch = 0; ch < channels; ++ch) {
          const int32_t v = ints[ch][i];
          // x = v / 2^(bits − 1); for example, a 16-bit v = 16384 gives 0.5, and a signed 8-bit v
          // = −128 gives −1.0.
          const double x = std::ldexp(static_cast<double>(v), 1 - static_cast<int>(int_bits));
          expected[ch].push_back(static_cast<float>(x));
          uint64_t word = 0;
          if (is_float && c.format.bits == 32) word = std::bit_cast<uint32_t>(static_cast<float>(x));
          else if (is_float) word = std::bit_cast<uint64_t>(x);
          else if (c.unsigned_8bit) word = static_cast<uint32_t>(v + 128);
          else word = static_cast<uint32_t>(v);
          // Writes the low bytes of word, least significant first, matching the -L given to sox.
          for (uint32_t b = 0; b < c.format.bits / 8; ++b) raw.push_back(static_cast<uint8_t>(word >> (8 * b)));
        }
      }
      const auto raw_file = dir / "input.raw";
      write_bytes(raw_file, raw);
      const auto file = dir / (std::string("sox.") + c.extension);
      ASSERT_EQ(run_program({"sox", "-V1", "-t", "raw", "-r", "32000", "-e", c.format.encoding, "-b",
                             std::to_string(c.format.bits), "-c", std::to_string(channels), "-L",
                             raw_file.string(), "-t", c.type, file.string()}),
                0);
      auto decoded = read_audio_file(file, ReadLimits{});
      ASSERT_TRUE(decoded.has_value()) << decoded.error();
      EXPECT_EQ(decoded->audio.sample_rate, 32000u);
      EXPECT_EQ(decoded->bits_per_sample, c.format.bits);
      EXPECT_EQ(decoded->is_float, is_float);
      // Exact float comparison: every expected value is what the reader must produce with no
      // rounding error.
      EXPECT_TRUE(decoded->audio.channels == expected);
    }
  }
}

}  // namespace
}  // namespace tonvel_render::file
