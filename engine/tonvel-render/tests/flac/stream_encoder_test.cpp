// The FLAC writer fed piece by piece: the same bytes as the whole-stream
// writer, whatever the pieces, and the refusals of what it cannot store.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "flac/encoder.hpp"
#include "flac/stream_info.hpp"
#include "support/music_like.hpp"

namespace tonvel_render::flac {
namespace {

using Channels = std::vector<std::vector<int32_t>>;

// The stream written through StreamEncoder in pieces of `piece` frames.
std::vector<uint8_t> streamed(const Channels& channels, uint32_t rate, uint32_t bits, uint64_t piece) {
  auto encoder = StreamEncoder::open(static_cast<uint32_t>(channels.size()), rate, bits);
  EXPECT_TRUE(encoder.has_value());
  std::vector<uint8_t> out(kStreamHeaderBytes);
  const uint64_t total = channels.front().size();
  for (uint64_t first = 0; first < total; first += piece) {
    const uint64_t n = std::min(piece, total - first);
    std::array<const int32_t*, 2> starts{};
    for (size_t c = 0; c < channels.size(); ++c) starts[c] = channels[c].data() + first;
    EXPECT_TRUE(encoder->push(std::span(starts.data(), channels.size()), n, out).has_value());
  }
  const auto header = encoder->finish(out);
  std::copy(header.begin(), header.end(), out.begin());
  return out;
}

TEST(FlacStreamEncoder, PiecesGiveTheBytesOfTheWholeStream) {
  struct Case {
    uint32_t channels, bits;
    uint64_t frames;
  };
  const Case cases[] = {{2, 16, 0}, {1, 16, 1}, {2, 24, 4096}, {2, 16, 20000}, {1, 24, 12289}};
  for (const Case& c : cases) {
    const Channels channels = testing::music_like(c.channels, c.frames, 44100, c.bits);
    const auto whole = encode(channels, 44100, c.bits);
    ASSERT_TRUE(whole.has_value());
    for (uint64_t piece : {uint64_t{1}, uint64_t{333}, uint64_t{4095}, uint64_t{4096}, uint64_t{50000}}) {
      if (piece == 1 && c.frames > 5000) continue;  // one frame at a time is slow under the sanitizers
      EXPECT_EQ(streamed(channels, 44100, c.bits, piece), *whole) << c.frames << " frames in pieces of " << piece;
    }
  }
}

TEST(FlacStreamEncoder, RefusesWhatAStreamCannotHold) {
  EXPECT_EQ(StreamEncoder::open(3, 44100, 16).error(), "the FLAC writer supports one or two channels");
  EXPECT_EQ(StreamEncoder::open(2, 44100, 20).error(), "the FLAC writer supports 16 or 24 bits per sample");
  EXPECT_EQ(StreamEncoder::open(2, 655351, 16).error(), "sample rate 655351 Hz cannot be stored in FLAC");

  auto encoder = StreamEncoder::open(1, 44100, 16);
  ASSERT_TRUE(encoder.has_value());
  std::vector<uint8_t> out;
  const std::vector<int32_t> fits{-32768, 32767};
  const std::vector<int32_t> too_low{0, -32769};
  const int32_t* ok_start = fits.data();
  const int32_t* low_start = too_low.data();
  EXPECT_TRUE(encoder->push(std::span(&ok_start, 1), 2, out).has_value());
  EXPECT_EQ(encoder->push(std::span(&low_start, 1), 2, out).error(), "a sample does not fit 16 bits");
  // A refused piece is not part of the stream.
  EXPECT_EQ(encoder->frames(), 2u);
}

}  // namespace
}  // namespace tonvel_render::flac
