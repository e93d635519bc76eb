// The FLAC reader: round trips through the writer, hand-built streams for
// what the writer never emits, and every refusal of a malformed stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "flac/decoder.hpp"
#include "flac/encoder.hpp"
#include "flac/stream_info.hpp"
#include "support/flac_builder.hpp"
#include "support/music_like.hpp"
#include "tonvel_testing/alloc_counter.hpp"

namespace tonvel_render::flac {
namespace {

using Channels = std::vector<std::vector<int32_t>>;
using testing::append_frame;
using testing::FrameSpec;
using testing::put_verbatim;
using testing::stream_header;

constexpr uint64_t kLimit = 1382400000;

std::vector<uint8_t> encoded(const Channels& channels, uint32_t rate, uint32_t bits) {
  auto bytes = encode(channels, rate, bits);
  EXPECT_TRUE(bytes.has_value());
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// Hands a stream to the decoder a few bytes at a time.
class Trickle : public ByteSource {
 public:
  Trickle(const std::vector<uint8_t>& bytes, size_t piece) : bytes_(bytes), piece_(piece) {}
  std::expected<size_t, std::string> read(uint8_t* into, size_t size) override {
    const size_t n = std::min({size, piece_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, n, into);
    at_ += n;
    return n;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t piece_;
  size_t at_ = 0;
};

class Gather : public BlockSink {
 public:
  std::expected<void, std::string> format(const StreamFormat& f) override {
    channels.resize(f.channels);
    return {};
  }
  std::expected<void, std::string> block(std::span<const int32_t* const> block, uint32_t frames) override {
    for (size_t c = 0; c < block.size(); ++c) channels[c].insert(channels[c].end(), block[c], block[c] + frames);
    return {};
  }
  Channels channels;
};

// The whole-stream decoder's message, checked to be the one the streaming
// decoder gives when the bytes arrive three at a time.
std::string decode_error(const std::vector<uint8_t>& bytes, uint64_t limit = kLimit) {
  auto decoded = decode(bytes, limit);
  Trickle source(bytes, 3);
  Gather sink;
  auto streamed = decode_stream(source, limit, sink);
  const std::string whole = decoded ? std::string("(decoded)") : decoded.error();
  EXPECT_EQ(streamed ? std::string("(decoded)") : streamed.error(), whole);
  return whole;
}

StreamInfo info_of(uint32_t channels, uint32_t bits, uint64_t total, uint32_t rate = 44100) {
  StreamInfo info;
  info.sample_rate = rate;
  info.channels = channels;
  info.bits_per_sample = bits;
  info.total_frames = total;
  return info;  // all-zero MD5: not checked
}

TEST(FlacDecoder, RoundTripsTheWriter) {
  struct Case {
    uint32_t channels, bits, rate;
    uint64_t frames;
  };
  const Case cases[] = {
      {1, 16, 44100, 0},    {2, 16, 48000, 1},     {1, 24, 8000, 4095}, {2, 24, 96000, 4096},
      {2, 16, 22050, 4097}, {1, 16, 192000, 9000}, {2, 24, 44000, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    const Channels channels = testing::music_like(c.channels, c.frames, c.rate, c.bits);
    auto decoded = decode(encoded(channels, c.rate, c.bits), kLimit);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->channels, channels);
    EXPECT_EQ(decoded->sample_rate, c.rate);
    EXPECT_EQ(decoded->bits_per_sample, c.bits);
    EXPECT_TRUE(decoded->md5_checked);
  }
  // Extremes of the sample range in every decorrelation the writer picks.
  const Channels extremes{{-32768, 32767, -32768, 32767, 0, 1}, {32767, -32768, 32767, -32768, 0, 1}};
  auto decoded = decode(encoded(extremes, 48000, 16), kLimit);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->channels, extremes);
}

// Reads what the writer never produces: linear prediction, escape
// partitions, wasted bits, the left/side and side/right layouts, variable
// block size and frame headers with their own rate.
TEST(FlacDecoder, StreamsInAnyPiecesAsTheWholeStream) {
  // Frames cross every piece boundary; the window also has to grow past
  // its read-ahead for the long verbatim-like stereo stream.
  const Channels noise = testing::music_like(2, 300000, 48000, 24, 7);
  const std::vector<uint8_t> bytes = encoded(noise, 48000, 24);
  for (size_t piece : {size_t{1} << 22, size_t{4093}, size_t{1}}) {
    SCOPED_TRACE(piece);
    Trickle source(bytes, piece);
    Gather sink;
    auto checked = decode_stream(source, kLimit, sink);
    ASSERT_TRUE(checked.has_value()) << checked.error();
    EXPECT_TRUE(*checked);
    EXPECT_EQ(sink.channels, noise);
  }
}

TEST(FlacDecoder, ReadsEverySubframeKindAndLayout) {
  const std::vector<int64_t> left{10, 12, 15, 19, 24, 30, 37, 45};
  const std::vector<int64_t> right{8, 9, 11, 14, 18, 23, 29, 36};
  std::vector<int64_t> side(8);
  for (size_t i = 0; i < 8; ++i) side[i] = left[i] - right[i];

  std::vector<uint8_t> bytes = stream_header(info_of(2, 16, 0));
  // Frame 1: left/side; left as LPC order 2 (coefficients 2, -1, shift 0:
  // a linear extrapolation), side verbatim at 17 bits.
  FrameSpec spec;
  spec.assignment = 8;
  spec.block_size = 8;
  append_frame(bytes, spec, [&](BitWriter& w) {
    w.put(0x40 | ((2 - 1) << 1), 8);  // LPC order 2
    w.put(static_cast<uint64_t>(left[0]), 16);
    w.put(static_cast<uint64_t>(left[1]), 16);
    w.put(3, 4);   // precision 4 bits
    w.put(0, 5);   // shift 0
    w.put(2, 4);   // coefficient 2
    w.put(0xF, 4); // coefficient -1
    w.put(0, 2);   // 4-bit parameters
    w.put(0, 4);   // partition order 0
    w.put(15, 4);  // escape: residuals stored as 5-bit signed values
    w.put(5, 5);
    for (size_t i = 2; i < 8; ++i) {
      const int64_t predicted = 2 * left[i - 1] - left[i - 2];
      w.put(static_cast<uint64_t>(left[i] - predicted), 5);
    }
    put_verbatim(w, side, 17);
  });
  // Frame 2: side/right, variable block size, its own 48000 Hz rate code,
  // side constant, right verbatim with two wasted bits.
  spec = FrameSpec{};
  spec.second_byte = 0xF9;
  spec.rate_code = 10;
  spec.assignment = 9;
  spec.block_size = 4;
  append_frame(bytes, spec, [&](BitWriter& w) {
    w.put(0x00, 8);
    w.put(static_cast<uint64_t>(int64_t{-3}), 17);
    w.put(0x03, 8);  // verbatim, wasted bits follow
    w.put(0b01, 2);  // unary 1: two wasted bits
    for (int64_t v : {4, 8, -12, 0}) w.put(static_cast<uint64_t>(v >> 2), 14);
  });
  // Frame 3: independent, rate bytes after a code-12 rate, fixed order 2
  // with Rice parameters and partition order 1.
  spec = FrameSpec{};
  spec.rate_code = 12;
  spec.rate_bytes = {48};
  spec.assignment = 1;
  spec.block_size = 4;
  append_frame(bytes, spec, [&](BitWriter& w) {
    for (int c = 0; c < 2; ++c) {
      w.put(0x10 | (2 << 1), 8);  // fixed order 2
      w.put(1, 16);
      w.put(2, 16);
      w.put(1, 2);  // 5-bit parameters
      w.put(1, 4);  // two partitions of 2: the first holds none
      w.put(0, 5);
      w.put(1, 5);
      w.put_rice(2, 1);  // residual 1
      w.put_rice(1, 1);  // residual -1
    }
  });

  auto decoded = decode(bytes, kLimit);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  EXPECT_EQ(decoded->sample_rate, 44100u);
  EXPECT_FALSE(decoded->md5_checked);
  std::vector<int32_t> expected_left(left.begin(), left.end());
  std::vector<int32_t> expected_right(right.begin(), right.end());
  for (int32_t r : {4, 8, -12, 0}) {
    expected_left.push_back(r - 3);
    expected_right.push_back(r);
  }
  // Fixed order 2 from 1, 2: predictions 3 and 3 + residuals 1 and -1
  // (the second prediction uses the first decoded value, 4: 2*4 - 2 = 6).
  for (auto* ch : {&expected_left, &expected_right}) {
    ch->insert(ch->end(), {1, 2, 4, 5});
  }
  EXPECT_EQ(decoded->channels[0], expected_left);
  EXPECT_EQ(decoded->channels[1], expected_right);
}

TEST(FlacDecoder, ChecksTheSignatureOnlyWhenThereIsOne) {
  const Channels a = testing::music_like(2, 5000, 48000, 16);
  Channels b = a;
  b[1][1234] += 1;
  std::vector<uint8_t> stream_a = encoded(a, 48000, 16);
  std::vector<uint8_t> stream_b = encoded(b, 48000, 16);
  // b's frames with a's signature: every CRC is right, the samples are not.
  std::copy(stream_a.begin() + 8 + 18, stream_a.begin() + 42, stream_b.begin() + 8 + 18);
  EXPECT_EQ(decode_error(stream_b), "FLAC MD5 signature does not match the decoded audio");
  std::fill(stream_b.begin() + 8 + 18, stream_b.begin() + 42, 0);
  auto unsigned_stream = decode(stream_b, kLimit);
  ASSERT_TRUE(unsigned_stream.has_value());
  EXPECT_FALSE(unsigned_stream->md5_checked);
  EXPECT_EQ(unsigned_stream->channels, b);
}

TEST(FlacDecoder, AnnouncedLengthAndLimit) {
  const Channels two_blocks = testing::music_like(1, 8192, 48000, 16);
  std::vector<uint8_t> bytes = encoded(two_blocks, 48000, 16);
  auto with_total = [&](uint64_t total) {
    std::vector<uint8_t> b = bytes;
    StreamInfo info = read_stream_info(b.data() + 8);
    info.total_frames = total;
    write_stream_header(info, b.data());
    return b;
  };
  EXPECT_EQ(decode_error(with_total(9000)), "FLAC stream announced 9000 frames but holds 8192");
  // A total of 0 means unknown: the stream is read up to the limit.
  auto unknown = decode(with_total(0), kLimit);
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->channels[0].size(), 8192u);
  EXPECT_EQ(decode_error(with_total(0), 4096), "FLAC stream is longer than announced");
  EXPECT_EQ(decode_error(with_total(4096), 4096), "FLAC stream is longer than announced");
  EXPECT_EQ(decode_error(bytes, 8191), "FLAC stream holds 8192 frames, more than the limit of 8191");
}

TEST(FlacDecoder, HugeAnnouncedLengthReservesOnlyWhatTheBytesHold) {
  // 100 bytes announcing 2^36 - 1 frames, and 2^30 - 1 (what a machine
  // could well reserve, 8 GiB), read with no frame limit: the channels are
  // reserved only for what 100 bytes of frames can hold (a few megabytes),
  // and the stream fails on its own merits.
  auto short_stream = [](uint64_t announced) {
    std::vector<uint8_t> bytes = stream_header(info_of(2, 16, announced));
    FrameSpec spec;
    spec.assignment = 1;
    spec.block_size = 4;
    append_frame(bytes, spec, [&](BitWriter& w) {
      put_verbatim(w, {1, 2, 3, 4}, 16);
      put_verbatim(w, {1, 2, 3, 4}, 16);
    });
    bytes.resize(100, 0xFF);
    return bytes;
  };
  for (const uint64_t announced : {(uint64_t{1} << 30) - 1, (uint64_t{1} << 36) - 1}) {
    const uint64_t before = tonvel_testing::bytes_allocated_in_process();
    EXPECT_EQ(decode_error(short_stream(announced), std::numeric_limits<uint64_t>::max()),
              "lost synchronisation in FLAC stream");
    EXPECT_LT(tonvel_testing::bytes_allocated_in_process() - before, uint64_t{16} << 20) << announced;
  }
  std::vector<uint8_t> bytes = short_stream((uint64_t{1} << 36) - 1);
  bytes.resize(kStreamHeaderBytes + 28);  // header 8, subframes 18, CRC 2
  EXPECT_EQ(decode_error(bytes, std::numeric_limits<uint64_t>::max()),
            "FLAC stream announced 68719476735 frames but holds 4");
  EXPECT_EQ(decode_error(bytes),
            "FLAC stream holds 68719476735 frames, more than the limit of 1382400000");
}

// One malformed stream per message, each made from a valid one by the
// smallest change that causes it.
TEST(FlacDecoder, RefusesMalformedStreams) {
  const std::vector<uint8_t> valid = encoded(testing::music_like(2, 4096, 44100, 16), 44100, 16);
  const size_t frame = kStreamHeaderBytes;  // header FF F8 C9 18 00 crc: 6 bytes
  const size_t sub = frame + 6;

  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> make;
    std::string message;
  };
  auto changed = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
    return [&valid, change] {
      std::vector<uint8_t> b = valid;
      change(b);
      return b;
    };
  };
  auto header_changed = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
    return changed([change, frame](std::vector<uint8_t>& b) {
      change(b);
      testing::fix_header_crc(b, frame, 6);
    });
  };
  auto with_info = [&](const StreamInfo& info) {
    return changed([info](std::vector<uint8_t>& b) { write_stream_header(info, b.data()); });
  };
  // A stereo frame of block size 4 whose subframes `body` writes.
  auto hand_frame = [&](uint32_t block, const std::function<void(BitWriter&)>& body) {
    return [block, body] {
      std::vector<uint8_t> b = stream_header(info_of(1, 16, 0));
      FrameSpec spec;
      spec.block_size = block;
      append_frame(b, spec, body);
      return b;
    };
  };
  StreamInfo info = read_stream_info(valid.data() + 8);

  const Case cases[] = {
      {"short", changed([](auto& b) { b.resize(41); }), "not a FLAC stream"},
      {"magic", changed([](auto& b) { b[3] = 'c'; }), "not a FLAC stream"},
      {"block length", changed([](auto& b) { b[5] = 0xFF; }), "truncated FLAC metadata block"},
      {"streaminfo length", changed([](auto& b) { b[7] = 33; }), "invalid STREAMINFO block"},
      {"no streaminfo", changed([](auto& b) { b[4] = 0x84; }), "FLAC stream has no STREAMINFO"},
      {"not last", changed([](auto& b) { b[4] = 0x00; b.resize(42); }), "truncated FLAC metadata"},
      {"32 bits", with_info([&] { auto i = info; i.bits_per_sample = 32; return i; }()),
       "unsupported FLAC format: 44100 Hz, 32 bits"},
      {"rate 0", with_info([&] { auto i = info; i.sample_rate = 0; return i; }()),
       "unsupported FLAC format: 0 Hz, 16 bits"},
      {"frame header cut", changed([&](auto& b) { b.resize(frame + 3); }), "truncated FLAC frame header"},
      {"frame number cut", changed([&](auto& b) { b.resize(frame + 4); }), "truncated FLAC frame header"},
      {"sync", changed([&](auto& b) { b[frame + 1] = 0xFA; }), "lost synchronisation in FLAC stream"},
      {"reserved bit", changed([&](auto& b) { b[frame + 3] |= 1; }), "reserved bits set in FLAC frame header"},
      {"rate 15", changed([&](auto& b) { b[frame + 2] |= 0x0F; }), "reserved bits set in FLAC frame header"},
      {"size code 3", changed([&](auto& b) { b[frame + 3] = 0x16; }), "reserved bits set in FLAC frame header"},
      {"number continuation", changed([&](auto& b) { b[frame + 4] = 0x80; }),
       "invalid frame number in FLAC stream"},
      {"number too long", changed([&](auto& b) { b[frame + 4] = 0xFF; }), "invalid frame number in FLAC stream"},
      {"block size 0", changed([&](auto& b) { b[frame + 2] &= 0x0F; }), "reserved block size"},
      {"header crc", changed([&](auto& b) { b[frame + 5] ^= 0x01; }), "FLAC frame header CRC mismatch"},
      {"sample size 7", header_changed([&](auto& b) { b[frame + 3] = 0x1E; }),
       "unsupported sample size in FLAC frame"},
      {"sample size 8", header_changed([&](auto& b) { b[frame + 3] = 0x12; }),
       "FLAC stream changes sample size mid-stream"},
      {"assignment 11", header_changed([&](auto& b) { b[frame + 3] = 0xB8; }),
       "FLAC frame channel layout does not match the stream"},
      {"mono frame", header_changed([&](auto& b) { b[frame + 3] = 0x08; }),
       "FLAC frame channel layout does not match the stream"},
      {"padding bit", changed([&](auto& b) { b[sub] |= 0x80; }), "subframe padding bit is set"},
      {"subframe cut", changed([&](auto& b) { b.resize(sub + 40); }), "unexpected end of FLAC data"},
      {"frame crc cut", changed([](auto& b) { b.pop_back(); }), "truncated FLAC frame"},
      {"frame crc", changed([](auto& b) { b.back() ^= 0x40; }), "FLAC frame CRC mismatch"},
      {"flipped sample", changed([&](auto& b) { b[b.size() - 40] ^= 0x10; }), "FLAC frame CRC mismatch"},
      {"reserved type", hand_frame(4, [](BitWriter& w) { w.put(0x04, 8); }), "reserved subframe type"},
      {"wasted bits", hand_frame(4, [](BitWriter& w) { w.put(0x03, 8); w.put(1, 16); }),
       "invalid wasted bits count"},
      {"fixed order", hand_frame(2, [](BitWriter& w) { w.put(0x10 | (3 << 1), 8); }),
       "fixed predictor order exceeds block size"},
      {"lpc order", hand_frame(2, [](BitWriter& w) { w.put(0x40 | (2 << 1), 8); }), "LPC order exceeds block size"},
      {"lpc precision", hand_frame(4, [](BitWriter& w) { w.put(0x40, 8); w.put(0, 16); w.put(15, 4); }),
       "invalid LPC precision"},
      {"lpc shift", hand_frame(4, [](BitWriter& w) { w.put(0x40, 8); w.put(0, 16); w.put(3, 4); w.put(0x1F, 5); }),
       "negative LPC shift"},
      {"coding method", hand_frame(4, [](BitWriter& w) { w.put(0x10, 8); w.put(2, 2); }),
       "reserved residual coding method"},
      {"partition order", hand_frame(4, [](BitWriter& w) { w.put(0x10, 8); w.put(0, 2); w.put(3, 4); }),
       "invalid Rice partition order"},
      {"partition smaller than order",
       hand_frame(4, [](BitWriter& w) { w.put(0x10 | (3 << 1), 8); w.put(0, 48); w.put(0, 2); w.put(1, 4); }),
       "invalid Rice partition order"},
      {"rice run", hand_frame(4, [](BitWriter& w) {
         w.put(0x10, 8);
         w.put(0, 6);
         w.put(0, 4);
         for (int i = 0; i < (16777216 + 64) / 32; ++i) w.put(0, 32);
         w.put(1, 1);
       }),
       "corrupt Rice code in FLAC data"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_error(c.make()), c.message) << c.what;
  }
}

TEST(FlacDecoder, BitReaderFields) {
  const std::vector<uint8_t> bytes{0b10110000, 0x00, 0x01, 0xFF};
  BitReader r(bytes.data(), bytes.size(), 0);
  EXPECT_EQ(*r.get(1), 1u);
  EXPECT_EQ(*r.signed_value(3), 3);   // 011
  EXPECT_EQ(*r.signed_value(0), 0);
  EXPECT_EQ(*r.unary(), 19u);         // 0000 + 8 zeros + 7 zeros, then the one
  EXPECT_EQ(*r.signed_value(4), -1);  // 1111
  EXPECT_EQ(*r.get(4), 15u);
  EXPECT_EQ(r.get(1).error(), "unexpected end of FLAC data");
  EXPECT_EQ(r.unary().error(), "unexpected end of FLAC data");
}

// Runs of Rice codes read at once give what reading each code's quotient
// and low bits in turn gives: for codes that fit a load, codes longer than
// one (quotients past 57 bits, parameters up to 30), and a stream cut off
// at every point of its last bytes.
TEST(FlacDecoder, RiceRunsReadAsTheirCodesOneByOne) {
  std::vector<uint8_t> bytes;
  BitWriter w(bytes);
  uint64_t z = 99;
  auto next = [&z] {
    z = z * 6364136223846793005ull + 1442695040888963407ull;
    return z >> 33;
  };
  std::vector<unsigned> ks;
  for (int run = 0; run < 400; ++run) {
    const unsigned k = next() % 31;
    for (int i = 0; i < 8; ++i) {
      const uint64_t r = next();
      const uint64_t quotient = r % 50 == 0 ? 40 + r % 100 : r % 5;
      const uint64_t low = k == 0 ? 0 : next() & ((uint64_t{1} << k) - 1);
      w.put_rice(static_cast<uint32_t>(((quotient << k) | low) & 0xFFFFFFFFu), k);
      ks.push_back(k);
    }
  }
  w.align();
  // Whole, and cut within its last 80 bytes.
  for (size_t cut = 0; cut <= 80; ++cut) {
    const size_t size = bytes.size() - cut;
    BitReader one(bytes.data(), size, 0);
    BitReader runs(bytes.data(), size, 0);
    std::string expected = "ok";
    std::vector<int64_t> expected_values;
    for (unsigned k : ks) {
      auto quotient = one.unary();
      if (!quotient) { expected = quotient.error(); break; }
      auto low = one.get(k);
      if (!low) { expected = low.error(); break; }
      const uint64_t v = (*quotient << k) | *low;
      expected_values.push_back(static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1)));
    }
    std::string got = "ok";
    std::vector<int64_t> values(ks.size());
    for (size_t at = 0; at < ks.size(); at += 8) {
      if (runs.read_rice_run(ks[at], 8, values.data() + at) != BitReader::UnaryResult::Ok) {
        got = kUnexpectedEnd;
        break;
      }
    }
    EXPECT_EQ(got, expected) << "cut " << cut;
    EXPECT_TRUE(std::equal(expected_values.begin(), expected_values.end(), values.begin())) << "cut " << cut;
    if (expected == "ok") {
      EXPECT_EQ(runs.byte_pos(), one.byte_pos());
    }
  }
}

}  // namespace
}  // namespace tonvel_render::flac
