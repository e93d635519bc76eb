// AIFF and AIFF-C files: the writer's exact layouts and the reader's rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/chunks.hpp"
#include "tonvel_render/file.hpp"

namespace tonvel_render::file {
namespace {

using namespace tonvel_render::testing;

// Gives the reader's refusal text, or the marker "(decoded)" when the bytes decode, so a malformed
// file that is accepted fails the string comparison visibly instead of reaching a missing error.
std::string aiff_read_error(const Bytes& bytes) {
  auto decoded = decode_audio(bytes, ReadLimits{});
  return decoded ? std::string("(decoded)") : decoded.error();
}

// Only the container and sample format are set; every other encoding option keeps its default.
EncodeOptions aiff(SampleFormat format) {
  EncodeOptions o;
  o.format = FileFormat::Aiff;
  o.sample_format = format;
  return o;
}

// The SSND body is a big-endian offset, a zero block size, then `offset` zero bytes before the
// samples, so a reader that ignores the offset reads padding as audio.
Bytes ssnd(const Bytes& samples, uint32_t offset = 0) {
  return chunk("SSND", cat({be(offset, 4), be(0, 4), Bytes(offset), samples}), true);
}

// 0.5 and -0.5 become 0x4000 and 0xC000 in 16-bit big-endian. The FORM size 50 is 4 for "AIFF", 26
// for COMM (header plus 18) and 20 for SSND (header plus 8 offset bytes and 4 sample bytes).
TEST(Aiff, HeaderLayouts) {
  const AudioData stereo = AudioData::stereo(44100, {0.5f}, {-0.5f});
  auto pcm = encode_audio(stereo, aiff(SampleFormat::Pcm16));
  ASSERT_TRUE(pcm.has_value());
  // 44100 Hz as an 80-bit extended number: 400E AC44 0000 0000 0000.
  const Bytes expected_pcm =
      cat({tag("FORM"), be(46 + 4, 4), tag("AIFF"), tag("COMM"), be(18, 4), be(2, 2), be(1, 4), be(16, 2),
           Bytes{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, tag("SSND"), be(4 + 8, 4), be(0, 4), be(0, 4),
           be(0x4000, 2), be(0xC000, 2)});
  EXPECT_EQ(pcm->bytes, expected_pcm);

  // A float format switches the container to AIFF-C: an FVER chunk, a 24-byte COMM ending in the
  // "fl64" type and an empty name, and a FORM size of 72 (4 + 12 + 32 + 24). 0.5 as a double is
  // 0x3FE0000000000000.
  auto floats = encode_audio(AudioData{{{0.5f}}, 48000}, aiff(SampleFormat::Float64));
  ASSERT_TRUE(floats.has_value());
  const Bytes expected_float =
      cat({tag("FORM"), be(64 + 8, 4), tag("AIFC"), tag("FVER"), be(4, 4), be(0xA2805140, 4), tag("COMM"),
           be(24, 4), be(1, 2), be(1, 4), be(64, 2), Bytes{0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0},
           tag("fl64"), Bytes{0, 0}, tag("SSND"), be(8 + 8, 4), be(0, 4), be(0, 4),
           be(0x3FE0000000000000ull, 8)});
  EXPECT_EQ(floats->bytes, expected_float);

  // 54 header bytes (12 for FORM, 26 for COMM, 16 for SSND's header and offset fields), 3 sample
  // bytes, and 1 pad byte because the 11-byte SSND body is odd.
  auto odd = encode_audio(AudioData{{{0.0f}}, 1}, aiff(SampleFormat::Pcm24));
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->bytes.size(), 54u + 3 + 1);
  // Rate 1: exponent 0, mantissa 2^63.
  EXPECT_EQ(Bytes(odd->bytes.begin() + 28, odd->bytes.begin() + 38),
            (Bytes{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}));
}

// The samples are exact at every depth (halves, quarters, eighths, -1), so the round trip is
// compared for exact equality; AIFF-C files still report FileFormat::Aiff.
TEST(Aiff, ReadsWhatItWritesInEveryFormat) {
  const AudioData audio = AudioData::stereo(22050, {0.5f, -0.25f, 0.0f}, {-1.0f, 0.125f, 0.5f});
  for (SampleFormat f : {SampleFormat::Pcm16, SampleFormat::Pcm24, SampleFormat::Pcm32,
                         SampleFormat::Float32, SampleFormat::Float64}) {
    auto encoded = encode_audio(audio, aiff(f));
    ASSERT_TRUE(encoded.has_value());
    auto decoded = decode_audio(encoded->bytes, ReadLimits{});
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->audio.channels, audio.channels);
    EXPECT_EQ(decoded->audio.sample_rate, 22050u);
    EXPECT_EQ(decoded->format, FileFormat::Aiff);
  }
}

TEST(Aiff, ReaderVariants) {
  // `expected` is channel 0 after decoding; `bits` is the size the reader reports, which for sizes
  // that are not whole bytes is the stored width, e.g. 16 for 12-bit.
  struct Case {
    const char* what;
    Bytes file;
    std::vector<float> expected;
    uint32_t bits;
  };
  // An AIFF-C COMM: the plain 18-byte body for one mono frame at 8000 Hz, the four-character
  // compression type and an empty name.
  auto aifc_comm = [](uint16_t bits, const std::string& type) {
    return chunk("COMM", cat({aiff_comm(1, 1, bits, 8000), tag(type), Bytes{0, 0}}), true);
  };
  // 8-bit data is signed: 0x80 gives -1.0 and 0x40 gives 0.5. "sowt" stores the same value
  // little-endian. In the offset case 3 bytes are skipped and only the one announced frame is read
  // from four sample bytes. With two SSND chunks the later (0x4000, 0.5) wins over the earlier
  // (0x1000). The cut-off case's SSND announces more than the file holds, yet the one frame
  // present is read.
  const Case cases[] = {
      {"8-bit signed", form("AIFF", {chunk("COMM", aiff_comm(1, 2, 8, 8000), true), ssnd({0x80, 0x40})}),
       {-1.0f, 0.5f}, 8},
      {"12-bit in 16", form("AIFF", {chunk("COMM", aiff_comm(1, 1, 12, 8000), true), ssnd(be(0x4000, 2))}),
       {0.5f}, 16},
      {"sowt", form("AIFC", {aifc_comm(16, "sowt"), ssnd(le(0x4000, 2))}), {0.5f}, 16},
      {"twos", form("AIFC", {aifc_comm(16, "twos"), ssnd(be(0x4000, 2))}), {0.5f}, 16},
      {"NONE", form("AIFC", {aifc_comm(16, "NONE"), ssnd(be(0x4000, 2))}), {0.5f}, 16},
      {"fl32", form("AIFC", {aifc_comm(32, "fl32"), ssnd(be(0x3F000000, 4))}), {0.5f}, 32},
      {"FL32", form("AIFC", {aifc_comm(32, "FL32"), ssnd(be(0x3F000000, 4))}), {0.5f}, 32},
      {"FL64", form("AIFC", {aifc_comm(64, "FL64"), ssnd(be(0x3FE0000000000000ull, 8))}), {0.5f}, 64},
      {"offset and extra data",
       form("AIFF", {chunk("COMM", aiff_comm(1, 1, 16, 8000), true), ssnd(be(0x40004000, 4), 3)}), {0.5f}, 16},
      {"chunks in any order, later replaces",
       form("AIFF", {ssnd(be(0x1000, 2)), chunk("NAME", {'x'}, true), chunk("COMM", aiff_comm(1, 1, 16, 8000), true),
                     ssnd(be(0x4000, 2))}),
       {0.5f}, 16},
      {"cut-off last chunk", [] {
         Bytes f = form("AIFF", {chunk("COMM", aiff_comm(1, 1, 16, 8000), true),
                                 chunk("SSND", cat({be(0, 4), be(0, 4), be(0x4000, 2)}), true, 100)});
         return f;
       }(),
       {0.5f}, 16},
      // Fewer bytes than a chunk header after the last chunk: the walk
      // ends there instead of reading a header past the end.
      {"trailing bytes", [] {
         Bytes f = form("AIFF", {chunk("COMM", aiff_comm(1, 1, 16, 8000), true), ssnd(be(0x4000, 2))});
         // Three bytes are fewer than an 8-byte chunk header.
         f.insert(f.end(), {'S', 'S', 'N'});
         return f;
       }(),
       {0.5f}, 16},
  };
  // ASSERT stops the test at the first case that fails to decode, since indexing channels[0] of a
  // failed result is not possible.
  for (const Case& c : cases) {
    auto decoded = decode_audio(c.file, ReadLimits{});
    ASSERT_TRUE(decoded.has_value()) << c.what << ": " << decoded.error();
    EXPECT_EQ(decoded->audio.channels[0], c.expected) << c.what;
    EXPECT_EQ(decoded->bits_per_sample, c.bits) << c.what;
  }
  // A rate of 44100.4 Hz (mantissa of 44100.4 at exponent 15) rounds to 44100.
  Bytes comm = aiff_comm(1, 0, 16, 44100);
  comm[12] = 0x66;  // 0xAC44 6600...: 44100 + 0x66 / 256 = 44100.398
  // Zero frames and an empty SSND decode, so only the rate conversion is checked here.
  auto rounded = decode_audio(form("AIFF", {chunk("COMM", comm, true), ssnd({})}), ReadLimits{});
  ASSERT_TRUE(rounded.has_value());
  // The fractional rate is rounded to the nearest integer: 44100.398 goes down to 44100.
  EXPECT_EQ(rounded->audio.sample_rate, 44100u);
}

TEST(Aiff, RefusesMalformedFiles) {
  const Bytes comm = chunk("COMM", aiff_comm(1, 2, 16, 8000), true);
  // A rate of 999 Hz is refused with the same text as a rate whose exponent is out of range.
  Bytes bad_rate = aiff_comm(1, 2, 16, 999);
  Bytes huge_rate = aiff_comm(1, 2, 16, 8000);
  huge_rate[8] = 0x7F;  // exponent far beyond any rate
  struct Case {
    Bytes file;
    std::string message;
  };
  // COMM is checked before SSND, so a file with only SSND reports the missing COMM. A 17-byte COMM
  // is one short of 18, and an AIFC form with an 18-byte COMM lacks the compression type. A
  // non-ASCII byte in the type is shown as the UTF-8 replacement character. A 7-byte SSND cannot
  // hold its two 4-byte fields, an offset of 1 has no bytes to skip, and 3 bytes cannot hold two
  // 16-bit frames.
  const Case cases[] = {
      {form("AIFF", {}), "AIFF file has no COMM chunk"},
      {form("AIFF", {ssnd(Bytes(4))}), "AIFF file has no COMM chunk"},
      {form("AIFF", {comm}), "AIFF file has no SSND chunk"},
      {form("AIFF", {chunk("COMM", Bytes(17), true), ssnd({})}), "truncated AIFF COMM chunk"},
      {form("AIFC", {comm, ssnd({})}), "truncated AIFF-C COMM chunk"},
      {form("AIFF", {chunk("COMM", bad_rate, true)}), "unsupported AIFF sample rate"},
      {form("AIFF", {chunk("COMM", huge_rate, true)}), "unsupported AIFF sample rate"},
      {form("AIFC", {chunk("COMM", cat({aiff_comm(1, 1, 16, 8000), Bytes{'u', 'l', 'a', 0xFF}}), true)}),
       "unsupported AIFF-C compression 'ula\xEF\xBF\xBD'"},
      {form("AIFF", {chunk("COMM", aiff_comm(0, 2, 16, 8000), true)}), "unsupported channel count 0"},
      {form("AIFF", {chunk("COMM", aiff_comm(1, 2, 40, 8000), true)}), "unsupported sample size: 40-bit PCM"},
      {form("AIFF", {comm, chunk("SSND", Bytes(7), true)}), "truncated AIFF SSND chunk"},
      {form("AIFF", {comm, chunk("SSND", cat({be(1, 4), be(0, 4)}), true)}), "invalid AIFF sound data offset"},
      {form("AIFF", {comm, ssnd(Bytes(3))}), "AIFF sound data is shorter than announced"},
      {cat({tag("FORM"), be(4, 4), tag("AIFX")}), "unrecognised audio file (expected WAV, AIFF or FLAC)"},
  };
  // The exact text of each refusal is part of the contract, not just the failure.
  for (const Case& c : cases) EXPECT_EQ(aiff_read_error(c.file), c.message);
}

}  // namespace
}  // namespace tonvel_render::file
