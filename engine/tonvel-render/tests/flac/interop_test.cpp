// The FLAC codec against the reference `flac` tool: every stream the
// writer makes passes `flac -t` and decodes to the same samples, and
// streams made by `flac` at several settings decode to exactly what
// `flac -d` gives.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "flac/decoder.hpp"
#include "flac/encoder.hpp"
#include "support/music_like.hpp"
#include "support/raw_pcm.hpp"
#include "support/run_program.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_render::flac {
namespace {

using Channels = std::vector<std::vector<int32_t>>;
using namespace tonvel_render::testing;
using tonvel_testing::TempDir;

constexpr uint64_t kInteropLimit = 1382400000;

class FlacInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_program("flac")) GTEST_SKIP() << "flac is not installed (scripts/install-deps)";
  }

  // Samples of a stream as `flac -d` decodes them.
  Channels reference_decode(const std::filesystem::path& file, uint32_t channels, uint32_t bits) {
    const std::filesystem::path raw = dir / "reference.raw";
    EXPECT_EQ(run_program({"flac", "-d", "-s", "-f", "--force-raw-format", "--endian=little",
                           "--sign=signed", "-o", raw.string(), file.string()}),
              0);
    return from_raw(read_bytes(raw), channels, bits);
  }

  void check_writer(const Channels& channels, uint32_t rate, uint32_t bits) {
    auto bytes = encode(channels, rate, bits);
    ASSERT_TRUE(bytes.has_value()) << bytes.error();
    const std::filesystem::path file = dir / "ours.flac";
    write_bytes(file, *bytes);
    EXPECT_EQ(run_program({"flac", "-t", "-s", file.string()}), 0);
    const Channels back = reference_decode(file, static_cast<uint32_t>(channels.size()), bits);
    if (channels[0].empty()) {
      EXPECT_TRUE(back[0].empty());
    } else {
      EXPECT_TRUE(back == channels);
    }
  }

  TempDir dir;
};

TEST_F(FlacInterop, WriterStreamsPassTheReferenceTool) {
  const uint32_t rates[] = {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
  const uint64_t lengths[] = {0, 1, 4095, 4096, 4097};
  for (uint32_t channels : {1u, 2u}) {
    for (uint32_t bits : {16u, 24u}) {
      for (uint32_t rate : rates) {
        for (uint64_t frames : lengths) {
          SCOPED_TRACE(::testing::Message() << channels << " ch, " << bits << " bits, " << rate
                                            << " Hz, " << frames << " frames");
          check_writer(music_like(channels, frames, rate, bits, frames + rate), rate, bits);
        }
      }
    }
  }
}

TEST_F(FlacInterop, WriterStreamsOfMinutesOfMusic) {
  SCOPED_TRACE("3 minutes, stereo, 24 bits");
  check_writer(music_like(2, 3 * 60 * 48000, 48000, 24), 48000, 24);
  SCOPED_TRACE("2 minutes, mono, 16 bits");
  check_writer(music_like(1, 2 * 60 * 44100, 44100, 16, 9), 44100, 16);
}

TEST_F(FlacInterop, ReadsStreamsOfTheReferenceEncoder) {
  struct Setting {
    std::vector<std::string> options;
  };
  // -0: fixed predictors, 1152-frame blocks; -5 and -8: linear prediction
  // with partition orders up to 5 and 6; the last forces every partition
  // order up to 8 and predictor orders up to 32.
  const std::vector<std::vector<std::string>> settings = {
      {"-0"}, {"-5"}, {"-8"}, {"-8", "--lax", "-r", "0,8", "-l", "32", "-b", "4096"}};
  for (uint32_t channels : {1u, 2u}) {
    for (uint32_t bits : {8u, 16u, 24u}) {
      // 30 s of music, plus low bits always zero in the 24-bit case so the
      // encoder finds wasted bits.
      Channels input = music_like(channels, 30 * 44100 + 123, 44100, bits, bits);
      if (bits == 24) {
        for (auto& ch : input) {
          for (size_t i = 0; i < ch.size() / 2; ++i) ch[i] = ch[i] / 16 * 16;
        }
      }
      const std::filesystem::path raw = dir / "input.raw";
      write_bytes(raw, to_raw(input, bits));
      for (const auto& setting : settings) {
        SCOPED_TRACE(::testing::Message() << channels << " ch, " << bits << " bits, " << setting[0]
                                          << " (" << setting.size() << " options)");
        const std::filesystem::path file = dir / "reference.flac";
        std::vector<std::string> args{"flac", "-s", "-f", "--force-raw-format", "--endian=little",
                                      "--sign=signed", "--channels=" + std::to_string(channels),
                                      "--bps=" + std::to_string(bits), "--sample-rate=44100"};
        args.insert(args.end(), setting.begin(), setting.end());
        args.insert(args.end(), {"-o", file.string(), raw.string()});
        ASSERT_EQ(run_program(args), 0);
        auto decoded = decode(read_bytes(file), kInteropLimit);
        ASSERT_TRUE(decoded.has_value()) << decoded.error();
        EXPECT_TRUE(decoded->md5_checked);
        EXPECT_EQ(decoded->bits_per_sample, bits);
        EXPECT_TRUE(decoded->channels == reference_decode(file, channels, bits));
        EXPECT_TRUE(decoded->channels == input);
      }
    }
  }
}

}  // namespace
}  // namespace tonvel_render::flac
