// The FLAC writer's stream layout, frame headers and subframe planning.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "flac/encoder.hpp"
#include "flac/stream_info.hpp"
#include "support/music_like.hpp"

namespace tonvel_render::flac {
namespace {

using Channels = std::vector<std::vector<int32_t>>;

std::vector<uint8_t> encode_ok(const Channels& channels, uint32_t rate, uint32_t bits) {
  auto bytes = encode(channels, rate, bits);
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error());
  return bytes ? *bytes : std::vector<uint8_t>{};
}

struct FrameView {
  size_t start;
  std::vector<uint8_t> header;  // up to and including the CRC-8
};

// The header of the frame at `start`, decoded from its known layout.
FrameView frame_at(const std::vector<uint8_t>& bytes, size_t start) {
  size_t at = start + 4;
  const uint8_t lead = bytes[at];
  at += 1 + (lead < 0x80 ? 0 : std::countl_one(lead) - 1);
  const uint8_t size_code = bytes[start + 2] >> 4;
  if (size_code == 6) at += 1;
  if (size_code == 7) at += 2;
  at += 1;
  return {start, std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(start),
                                      bytes.begin() + static_cast<ptrdiff_t>(at))};
}

TEST(FlacEncoder, EmptyStreamIsHeaderAndSignatureOfNothing) {
  const std::vector<uint8_t> bytes = encode_ok(Channels{{}}, 48000, 16);
  ASSERT_EQ(bytes.size(), kStreamHeaderBytes);
  const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 8);
  EXPECT_EQ(head, (std::vector<uint8_t>{'f', 'L', 'a', 'C', 0x80, 0x00, 0x00, 0x22}));
  const StreamInfo info = read_stream_info(bytes.data() + 8);
  EXPECT_EQ(info.min_block, 4096u);
  EXPECT_EQ(info.max_block, 4096u);
  EXPECT_EQ(info.min_frame_bytes, 0u);
  EXPECT_EQ(info.max_frame_bytes, 0u);
  EXPECT_EQ(info.sample_rate, 48000u);
  EXPECT_EQ(info.channels, 1u);
  EXPECT_EQ(info.bits_per_sample, 16u);
  EXPECT_EQ(info.total_frames, 0u);
  // MD5 of no bytes.
  const tonvel_base::md5::Digest empty{0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                          0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
  EXPECT_EQ(info.md5, empty);
}

TEST(FlacEncoder, SilentBlockIsOneConstantSubframePerChannel) {
  const std::vector<uint8_t> bytes = encode_ok(Channels(2, std::vector<int32_t>(4096, -5)), 44100, 16);
  const FrameView frame = frame_at(bytes, kStreamHeaderBytes);
  // Two constant subframes stay independent: 2b + 16 bits against 2b + 17.
  EXPECT_EQ(frame.header[3] >> 4, 1);
  const size_t sub = kStreamHeaderBytes + frame.header.size();
  EXPECT_EQ(bytes[sub], 0x00);
  EXPECT_EQ(bytes[sub + 1], 0xFF);
  EXPECT_EQ(bytes[sub + 2], 0xFB);
  EXPECT_EQ(bytes[sub + 3], 0x00);
  // Then the CRC-16, and nothing else.
  EXPECT_EQ(bytes.size(), sub + 6 + 2);
}

TEST(FlacEncoder, BlockSizeAndRateCodes) {
  struct Case {
    uint64_t frames;
    uint32_t rate;
    std::vector<uint8_t> expected;  // header bytes from the third to the CRC-8
  };
  const Case cases[] = {
      {4096, 48000, {0xCA, 0x08, 0x00}},
      // 1000 frames: code 7 with 999 in two bytes.
      {1000, 44100, {0x79, 0x08, 0x00, 0x03, 0xE7}},
      // A rate the header cannot name is code 0 (read from STREAMINFO).
      {256, 44000, {0x60, 0x08, 0x00, 0xFF}},
      {4096, 192000, {0xC3, 0x08, 0x00}},
      {4096, 8000, {0xC4, 0x08, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    const Channels channels = testing::music_like(1, c.frames, c.rate, 16);
    const std::vector<uint8_t> bytes = encode_ok(channels, c.rate, 16);
    const FrameView frame = frame_at(bytes, kStreamHeaderBytes);
    EXPECT_EQ(frame.header[0], 0xFF);
    EXPECT_EQ(frame.header[1], 0xF8);
    EXPECT_EQ(std::vector<uint8_t>(frame.header.begin() + 2, frame.header.end() - 1), c.expected);
  }
}

TEST(FlacEncoder, LastBlockHoldsTheRest) {
  // 4097 mono frames: a full block, then one frame (code 6, the byte 0x00)
  // whose frame is a 7-byte header, a 3-byte constant subframe and the CRC.
  const std::vector<uint8_t> bytes = encode_ok(testing::music_like(1, 4097, 48000, 16), 48000, 16);
  EXPECT_EQ(frame_at(bytes, kStreamHeaderBytes).header[2], 0xCA);
  const FrameView last = frame_at(bytes, bytes.size() - 12);
  EXPECT_EQ(last.header, (std::vector<uint8_t>{0xFF, 0xF8, 0x6A, 0x08, 0x01, 0x00, last.header[6]}));
  const StreamInfo info = read_stream_info(bytes.data() + 8);
  EXPECT_EQ(info.total_frames, 4097u);
  EXPECT_EQ(info.min_frame_bytes, 12u);
}

TEST(FlacEncoder, LargeFrameNumbersUseTheExtendedCode) {
  // Block 128 is the first whose number needs two bytes (C2 80); its frame
  // of silence is a 7-byte header, a 3-byte subframe and the CRC.
  const Channels channels(1, std::vector<int32_t>(4096 * 129, 0));
  const std::vector<uint8_t> bytes = encode_ok(channels, 48000, 16);
  const size_t last = bytes.size() - 12;
  ASSERT_EQ(bytes[last], 0xFF);
  EXPECT_EQ(bytes[last + 4], 0xC2);
  EXPECT_EQ(bytes[last + 5], 0x80);
}

TEST(FlacEncoder, IdenticalChannelsAreCodedAsMidSide) {
  const Channels mono = testing::music_like(1, 4096, 48000, 16);
  const std::vector<uint8_t> bytes = encode_ok(Channels{mono[0], mono[0]}, 48000, 16);
  const FrameView frame = frame_at(bytes, kStreamHeaderBytes);
  EXPECT_EQ(frame.header[3] >> 4, 10);
  // The side is a constant zero of 17 bits just before the CRC-16: the
  // byte 0x00 and 17 zero bits, padded.
  const size_t end = bytes.size() - 2;
  EXPECT_EQ(bytes[end - 1], 0x00);
  EXPECT_EQ(bytes[end - 2], 0x00);
}

TEST(FlacEncoder, RefusesInvalidInputInOrder) {
  struct Case {
    Channels channels;
    uint32_t rate;
    uint32_t bits;
    std::string message;
  };
  const Case cases[] = {
      {Channels(3, std::vector<int32_t>(4)), 48000, 16, "the FLAC writer supports one or two channels"},
      {Channels{}, 48000, 16, "the FLAC writer supports one or two channels"},
      {Channels(3, std::vector<int32_t>(4)), 0, 20, "the FLAC writer supports one or two channels"},
      {Channels(1, std::vector<int32_t>(4)), 0, 20, "the FLAC writer supports 16 or 24 bits per sample"},
      {Channels(1, std::vector<int32_t>(4)), 0, 16, "sample rate 0 Hz cannot be stored in FLAC"},
      {Channels(1, std::vector<int32_t>(4)), 655351, 16, "sample rate 655351 Hz cannot be stored in FLAC"},
      {Channels{std::vector<int32_t>(4), std::vector<int32_t>(5, 1 << 30)}, 48000, 16,
       "channels have different lengths"},
      {Channels{{0, 32768}}, 48000, 16, "a sample does not fit 16 bits"},
      {Channels{{0, -32769}}, 48000, 16, "a sample does not fit 16 bits"},
      {Channels{{-8388609}}, 48000, 24, "a sample does not fit 24 bits"},
  };
  for (const Case& c : cases) {
    auto result = encode(c.channels, c.rate, c.bits);
    ASSERT_FALSE(result.has_value()) << c.message;
    EXPECT_EQ(result.error(), c.message);
  }
  EXPECT_TRUE(encode(Channels{{-32768, 32767}}, 655350, 16).has_value());
  EXPECT_TRUE(encode(Channels{{-8388608, 8388607}}, 1, 24).has_value());
}

TEST(FlacEncoder, FixedResidualsFollowThePredictorsOfTheFormat) {
  const std::vector<int64_t> s{3, -1, 4, 1, -5, 9, 2, -6};
  const std::vector<std::vector<int64_t>> expected{
      {3, -1, 4, 1, -5, 9, 2, -6},
      {-4, 5, -3, -6, 14, -7, -8},
      {9, -8, -3, 20, -21, -1},
      {-17, 5, 23, -41, 20},
      {22, 18, -64, 61},
  };
  for (uint32_t order = 0; order <= 4; ++order) {
    std::vector<int64_t> out(s.size());
    fixed_residual(s.data(), static_cast<uint32_t>(s.size()), order, out.data());
    out.resize(s.size() - order);
    EXPECT_EQ(out, expected[order]) << "order " << order;
  }
}

TEST(FlacEncoder, PlanBreaksRiceTiesTowardTheMeanParameter) {
  PlanScratch scratch;
  // Order 0, one partition: u = {2, 1}, mean 1, k0 = 0; k = 0 and k = 1
  // both cost 5 bits, and k0 wins. Cost 14 + 4 + 5.
  const std::vector<int64_t> block{1, -1};
  const Subframe plan = plan_subframe(block, 16, scratch);
  EXPECT_EQ(plan.kind, SubframeKind::Fixed);
  EXPECT_EQ(plan.order, 0u);
  EXPECT_EQ(plan.partition_order, 0u);
  EXPECT_EQ(plan.rice_parameters, std::vector<uint32_t>{0});
  EXPECT_EQ(plan.cost_bits, 23u);

  const std::vector<int64_t> flat(7, 123);
  const Subframe constant = plan_subframe(flat, 24, scratch);
  EXPECT_EQ(constant.kind, SubframeKind::Constant);
  EXPECT_EQ(constant.cost_bits, 32u);

  // White noise at full scale: no predictor beats storing the samples.
  std::vector<int64_t> noise(64);
  uint64_t x = 7;
  for (int64_t& v : noise) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    v = static_cast<int16_t>(x >> 48);
  }
  const Subframe verbatim = plan_subframe(noise, 16, scratch);
  EXPECT_EQ(verbatim.kind, SubframeKind::Verbatim);
  EXPECT_EQ(verbatim.cost_bits, 64u * 16 + 8);
}

TEST(FlacEncoder, PlannedCostIsTheSizeWritten) {
  // A mono frame is its header, the subframe padded to a byte and the
  // CRC-16, so the frame's length shows whether the estimate was exact.
  for (uint32_t bits : {16u, 24u}) {
    for (uint64_t frames : {4096ull, 1000ull, 17ull}) {
      SCOPED_TRACE(frames);
      const Channels channels = testing::music_like(1, frames, 48000, bits, frames);
      const std::vector<uint8_t> bytes = encode_ok(channels, 48000, bits);
      const FrameView frame = frame_at(bytes, kStreamHeaderBytes);
      std::vector<int64_t> block(channels[0].begin(), channels[0].end());
      PlanScratch scratch;
      const Subframe plan = plan_subframe(block, bits, scratch);
      EXPECT_EQ(bytes.size(), kStreamHeaderBytes + frame.header.size() + (plan.cost_bits + 7) / 8 + 2);
    }
  }
}

}  // namespace
}  // namespace tonvel_render::flac
