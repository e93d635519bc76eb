// Every decoded sample, pinned: a table of files in every layout the
// readers take (what the writers produce in each container, sample format
// and channel count, and hand-built files for the rest: 8-bit, 12- and
// 20-bit sizes, both byte orders, odd lengths, a file cut short) and the
// refusals. Each file is read from memory and from disk; the samples must
// hash to the values recorded for them, so any change to a reader that
// alters one bit of one sample, the frame count, the rate or the flags
// fails here, and a refusal must keep its exact text.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/chunks.hpp"
#include "support/flac_builder.hpp"
#include "support/raw_pcm.hpp"
#include "tonvel_render/file.hpp"
#include "tonvel_testing/alloc_counter.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_render::file {
namespace {

using namespace tonvel_render::testing;

// SplitMix64: the same bytes on every machine.
struct PinnedRandom {
  // The seed. Each case passes a different one so no two cases share data.
  uint64_t state;
  // Each call adds a fixed odd increment to the state and mixes the sum with xor-shifts and
  // multiplies, so a seed always yields the same sequence.
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

// Bytes of every value: as sample data they hold every bit pattern, NaNs,
// infinities and subnormals included.
Bytes pinned_bytes(size_t count, uint64_t seed) {
  PinnedRandom random{seed};
  Bytes out(count);
  // Only the top byte of each 64-bit output is kept.
  for (uint8_t& b : out) b = static_cast<uint8_t>(random.next() >> 56);
  return out;
}

// Floats a writer is given: mostly within full scale, some beyond it, and
// the values a writer must treat specially.
AudioData pinned_audio(uint32_t channels, size_t frames, uint32_t rate, uint64_t seed) {
  PinnedRandom random{seed};
  // -0.0, values beyond ±1, a subnormal, NaN and infinity test how a writer clamps and converts.
  const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -2.0f, 1e-40f,
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  AudioData audio;
  audio.sample_rate = rate;
  for (uint32_t c = 0; c < channels; ++c) {
    std::vector<float>& channel = audio.channels.emplace_back(frames);
    for (size_t i = 0; i < frames; ++i) {
      const uint64_t r = random.next();
      // One draw in 64 (low six bits zero) picks a special by the bits above bit 8. The rest take
      // the top 53 bits as a fraction in [0, 1) scaled to [-1.1, 1.1), so about one in eleven
      // exceeds full scale.
      channel[i] = (r & 63) == 0 ? specials[(r >> 8) % std::size(specials)]
                                 : static_cast<float>(static_cast<double>(r >> 11) * 0x1.0p-53 * 2.2 - 1.1);
    }
  }
  return audio;
}

// `dither` is passed through; since the cases pin the result, dithered output must be the same on
// every run.
Bytes writer_bytes(const AudioData& audio, FileFormat format, SampleFormat sample_format, bool dither = false) {
  EncodeOptions options;
  options.format = format;
  options.sample_format = sample_format;
  options.dither = dither;
  auto encoded = encode_audio(audio, options);
  // EXPECT rather than ASSERT because the helper returns a value; an empty buffer then fails the
  // case on its answer.
  EXPECT_TRUE(encoded.has_value()) << encoded.error();
  return encoded ? encoded->bytes : Bytes{};
}

Bytes cut_to(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// Every file is 44100 Hz. The format tag is 1 for PCM and 3 for IEEE float, as the WAV format
// defines.
Bytes wav_of(uint16_t tag_value, uint16_t channels, uint16_t bits, const Bytes& samples) {
  return riff({chunk("fmt ", wav_fmt(tag_value, channels, 44100, bits), false), chunk("data", samples, false)});
}

Bytes aiff_of(uint16_t channels, uint16_t bits, const Bytes& samples) {
  // Bits round up to whole bytes, so 12-bit takes 2 bytes and 20-bit 3. With 3 channels of 20-bit,
  // 9 × 3001 bytes give 9 bytes per frame and 3001 frames.
  const uint32_t frames = static_cast<uint32_t>(samples.size() / (channels * ((bits + 7) / 8)));
  return form("AIFF", {chunk("COMM", aiff_comm(channels, frames, bits, 32000), true),
                       chunk("SSND", cat({be(0, 4), be(0, 4), samples}), true)});
}

Bytes aifc_of(uint16_t channels, uint16_t bits, const std::string& type, const Bytes& samples) {
  // Only whole-byte sizes are used, so `bits / 8` needs no rounding.
  const uint32_t frames = static_cast<uint32_t>(samples.size() / (channels * (bits / 8)));
  return form("AIFC", {chunk("FVER", be(0xA2805140, 4), true),
                       chunk("COMM", cat({aiff_comm(channels, frames, bits, 96000), tag(type), Bytes{0, 0}}), true),
                       chunk("SSND", cat({be(0, 4), be(0, 4), samples}), true)});
}

// A FLAC stream of verbatim subframes of `bits`-bit samples, in blocks of
// 4096 frames and a shorter last one, with no signature.
Bytes flac_verbatim(uint32_t channels, uint32_t bits, uint32_t frames, uint64_t seed) {
  PinnedRandom random{seed};
  flac::StreamInfo info;
  info.min_block = 16;
  info.max_block = 4096;
  info.sample_rate = 22050;
  info.channels = channels;
  info.bits_per_sample = bits;
  info.total_frames = frames;
  Bytes out = stream_header(info);
  for (uint32_t done = 0; done < frames;) {
    FrameSpec spec;
    // 9000 frames give blocks of 4096, 4096 and 808.
    spec.block_size = std::min<uint32_t>(4096, frames - done);
    // Channel assignment `channels - 1` codes independent channels, with no stereo decorrelation.
    spec.assignment = static_cast<uint8_t>(channels - 1);
    append_frame(out, spec, [&](flac::BitWriter& w) {
      for (uint32_t c = 0; c < channels; ++c) {
        std::vector<int64_t> samples(spec.block_size);
        for (int64_t& s : samples) {
          // The top `bits` bits of a draw, minus 2^(bits-1), give a signed value in [-2^(bits-1),
          // 2^(bits-1)), every pattern of that width.
          s = static_cast<int64_t>(random.next() >> (64 - bits)) - (int64_t{1} << (bits - 1));
        }
        put_verbatim(w, samples, bits);
      }
    });
    done += spec.block_size;
  }
  return out;
}

// FNV-1a over everything a reader answers: the flags, the rate, the
// layout and the bits of every sample.
std::string digest_of(const DecodedFile& file) {
  // The 64-bit FNV-1a offset basis.
  uint64_t h = 0xCBF29CE484222325ull;
  // Feeds the eight bytes of `v`, low byte first, each xored in and then multiplied by the FNV
  // prime.
  auto add = [&h](uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 0x100000001B3ull;
    }
  };
  add(static_cast<uint64_t>(file.format));
  add(file.is_float ? 1 : 0);
  add(file.bits_per_sample);
  add(file.audio.sample_rate);
  add(file.audio.channels.size());
  for (const std::vector<float>& channel : file.audio.channels) {
    add(channel.size());
    for (float x : channel) {
      uint32_t bits = 0;
      // The raw bits are hashed, so -0.0 differs from 0.0 and each NaN payload counts.
      std::memcpy(&bits, &x, 4);
      add(bits);
    }
  }
  // The frame and channel counts are appended as "channelsxframes", so a mismatch shows at a
  // glance whether the layout or the samples changed.
  return fmt::format("{:016x} {}x{}", h, file.audio.channels.size(), file.audio.frames());
}

struct PinnedCase {
  const char* what;
  // A builder, not bytes, so the large files are made only while the test runs.
  std::function<Bytes()> file;
  // The digest of the samples, or the refusal's text.
  const char* answer;
  // Defaults unless a case tests a limit.
  ReadLimits limits{};
};

// Both outcomes become one string, so a file that starts decoding where it was refused, or the
// reverse, fails the same comparison.
std::string answer_of(const std::expected<DecodedFile, std::string>& decoded) {
  return decoded ? digest_of(*decoded) : decoded.error();
}

const std::vector<PinnedCase>& pinned_cases() {
  constexpr auto W = FileFormat::Wav;
  constexpr auto A = FileFormat::Aiff;
  constexpr auto F = FileFormat::Flac;
  using S = SampleFormat;
  // Built once per process; each builder still runs every time `file()` is called. In the
  // partial-frame case, 4 bytes left over after 5001 frames of 6 bytes are dropped; in the limit
  // cases, 44 bytes of stereo 16-bit are 11 frames against a limit of 10.
  static const std::vector<PinnedCase> cases = {
      // What the writers make, in every container and sample format.
      {"wav pcm16 mono", [] { return writer_bytes(pinned_audio(1, 9, 48000, 1), W, S::Pcm16); },
       "7aef71a879901888 1x9"},
      {"wav pcm16 stereo", [] { return writer_bytes(pinned_audio(2, 70001, 48000, 2), W, S::Pcm16, true); },
       "b49059312d351a32 2x70001"},
      {"wav pcm16 6 channels", [] { return writer_bytes(pinned_audio(6, 3001, 48000, 3), W, S::Pcm16); },
       "38b1f8118bdb8d43 6x3001"},
      {"wav pcm24 mono", [] { return writer_bytes(pinned_audio(1, 1, 44100, 4), W, S::Pcm24); },
       "5f933a7c8bac7a43 1x1"},
      {"wav pcm24 stereo", [] { return writer_bytes(pinned_audio(2, 70001, 44100, 5), W, S::Pcm24, true); },
       "db14848b5354e0c5 2x70001"},
      {"wav pcm24 3 channels", [] { return writer_bytes(pinned_audio(3, 4097, 44100, 6), W, S::Pcm24); },
       "0428fc7a2d4bcc85 3x4097"},
      {"wav pcm32 stereo", [] { return writer_bytes(pinned_audio(2, 33333, 96000, 7), W, S::Pcm32); },
       "29181ff5db6971f7 2x33333"},
      {"wav pcm32 8 channels", [] { return writer_bytes(pinned_audio(8, 1025, 96000, 8), W, S::Pcm32); },
       "fc5900a5ef331416 8x1025"},
      {"wav float32 mono", [] { return writer_bytes(pinned_audio(1, 77, 48000, 9), W, S::Float32); },
       "1963a47a531822aa 1x77"},
      {"wav float32 stereo", [] { return writer_bytes(pinned_audio(2, 200003, 48000, 10), W, S::Float32); },
       "2e46c148bbb2c54d 2x200003"},
      {"wav float32 5 channels", [] { return writer_bytes(pinned_audio(5, 2049, 48000, 11), W, S::Float32); },
       "0b5bc0bed1d17367 5x2049"},
      {"wav float64 stereo", [] { return writer_bytes(pinned_audio(2, 30001, 8000, 12), W, S::Float64); },
       "12355faff0fe2a0d 2x30001"},
      {"aiff pcm16 stereo", [] { return writer_bytes(pinned_audio(2, 70001, 44100, 13), A, S::Pcm16); },
       "9b639306dc80c069 2x70001"},
      {"aiff pcm24 mono", [] { return writer_bytes(pinned_audio(1, 50001, 44100, 14), A, S::Pcm24, true); },
       "aedd60d9ecdfab47 1x50001"},
      {"aiff pcm24 stereo", [] { return writer_bytes(pinned_audio(2, 3, 44100, 15), A, S::Pcm24); },
       "f4b1618c968c3d72 2x3"},
      {"aiff pcm32 4 channels", [] { return writer_bytes(pinned_audio(4, 5003, 192000, 16), A, S::Pcm32); },
       "18f2a4e66c6a7740 4x5003"},
      {"aifc float32 stereo", [] { return writer_bytes(pinned_audio(2, 70001, 48000, 17), A, S::Float32); },
       "112f24a73b85e638 2x70001"},
      {"aifc float64 3 channels", [] { return writer_bytes(pinned_audio(3, 3001, 48000, 18), A, S::Float64); },
       "05a1201f2b6ebd88 3x3001"},
      {"flac 16 mono", [] { return writer_bytes(pinned_audio(1, 10007, 44100, 19), F, S::Pcm16); },
       "7f332cd197cce3b0 1x10007"},
      {"flac 16 stereo", [] { return writer_bytes(pinned_audio(2, 70001, 44100, 20), F, S::Pcm16, true); },
       "499e10f6f419f0b4 2x70001"},
      {"flac 24 mono", [] { return writer_bytes(pinned_audio(1, 4096, 48000, 21), F, S::Pcm24); },
       "b48a5f125b24f8f6 1x4096"},
      {"flac 24 stereo", [] { return writer_bytes(pinned_audio(2, 90001, 48000, 22), F, S::Pcm24, true); },
       "784f2aedc74b0836 2x90001"},

      // Every bit pattern in each stored layout.
      {"wav 8-bit unsigned stereo", [] { return wav_of(1, 2, 8, pinned_bytes(2 * 4099, 30)); },
       "f49f6f5c31a1b531 2x4099"},
      {"wav 16-bit 3 channels, partial last frame", [] { return wav_of(1, 3, 16, pinned_bytes(6 * 5001 + 4, 31)); },
       "fc76718a138ebd7a 3x5001"},
      {"wav 24-bit mono", [] { return wav_of(1, 1, 24, pinned_bytes(3 * 65537, 32)); },
       "8746674922f064b3 1x65537"},
      {"wav 32-bit stereo", [] { return wav_of(1, 2, 32, pinned_bytes(8 * 40001, 33)); },
       "1e77f63457506a67 2x40001"},
      {"wav float32 stereo, every pattern", [] { return wav_of(3, 2, 32, pinned_bytes(8 * 40001, 34)); },
       "3bd1d83eed3dcf1c 2x40001"},
      {"wav float64 mono, every pattern", [] { return wav_of(3, 1, 64, pinned_bytes(8 * 20001, 35)); },
       "9cab4d49507f29d4 1x20001"},
      {"wav extensible float", [] {
         // WAVE_FORMAT_EXTENSIBLE: an extension size of 22, 32 valid bits, channel mask 3, and a
         // subformat whose first two bytes hold the float tag 3, followed by 14 zero bytes.
         const Bytes fmt = cat({wav_fmt(0xFFFE, 2, 48000, 32), le(22, 2), le(32, 2), le(3, 4), le(3, 2), Bytes(14)});
         return riff({chunk("fmt ", fmt, false),
                      chunk("data", pinned_bytes(8 * 1001, 36), false)});
       }, "48606501d93294cf 2x1001"},
      {"aiff 8-bit signed", [] { return aiff_of(2, 8, pinned_bytes(2 * 3001, 37)); },
       "1d744e9b2317f446 2x3001"},
      {"aiff 12-bit in 16", [] { return aiff_of(1, 12, pinned_bytes(2 * 3001, 38)); },
       "38565a67280bb03f 1x3001"},
      {"aiff 20-bit in 24", [] { return aiff_of(3, 20, pinned_bytes(9 * 3001, 39)); },
       "33a60ef05ede4d59 3x3001"},
      {"aiff 32-bit", [] { return aiff_of(2, 32, pinned_bytes(8 * 3001, 40)); }, "aee8406987fc1bdc 2x3001"},
      {"aifc sowt 16", [] { return aifc_of(2, 16, "sowt", pinned_bytes(4 * 3001, 41)); },
       "bf0f27acb28821e0 2x3001"},
      {"aifc sowt 24", [] { return aifc_of(1, 24, "sowt", pinned_bytes(3 * 3001, 42)); },
       "f901c6e13df19a67 1x3001"},
      {"aifc sowt 32", [] { return aifc_of(2, 32, "sowt", pinned_bytes(8 * 3001, 43)); },
       "9c193b4d0406aa8d 2x3001"},
      {"aifc twos 24", [] { return aifc_of(2, 24, "twos", pinned_bytes(6 * 3001, 44)); },
       "7e18ea8d39ebe103 2x3001"},
      {"aifc NONE 16", [] { return aifc_of(1, 16, "NONE", pinned_bytes(2 * 3001, 45)); },
       "fa08170facffa770 1x3001"},
      {"aifc FL32, every pattern", [] { return aifc_of(2, 32, "FL32", pinned_bytes(8 * 3001, 46)); },
       "b4553fc74b383b4f 2x3001"},
      {"aifc fl64, every pattern", [] { return aifc_of(1, 64, "fl64", pinned_bytes(8 * 3001, 47)); },
       "c650e34566be6dd6 1x3001"},
      {"flac 8-bit", [] { return flac_verbatim(1, 8, 5000, 48); }, "f6a0c72ca43bafb1 1x5000"},
      {"flac 12-bit 3 channels", [] { return flac_verbatim(3, 12, 9000, 49); }, "6e2ebbced7b14b77 3x9000"},
      {"flac 20-bit stereo", [] { return flac_verbatim(2, 20, 4097, 50); }, "4c22c8d05f57a809 2x4097"},

      // Odd sizes and files cut short.
      {"wav data size 0 reads the rest", [] {
         // A data size of 0 makes the reader take the rest of the file: 4 × 1001 + 3 bytes give
         // 1001 frames, and the 3 stray bytes are dropped.
         return riff({chunk("fmt ", wav_fmt(1, 2, 44100, 16), false),
                      cat({tag("data"), le(0, 4), pinned_bytes(4 * 1001 + 3, 51)})});
       }, "de4415384e69c052 2x1001"},
      {"wav data size past the end", [] {
         // The announced 2^30 bytes run past the end; the 6 × 1001 + 5 bytes present give 1001
         // frames.
         return riff({chunk("fmt ", wav_fmt(1, 2, 44100, 24), false),
                      cat({tag("data"), le(1u << 30, 4), pinned_bytes(6 * 1001 + 5, 52)})});
       }, "52c21004155f8cc8 2x1001"},
      {"wav odd data size and pad, chunks around it", [] {
         // The LIST and data bodies are odd (5 and 2331 bytes) and need pad bytes. The answer
         // counts only 777 frames, so the second data chunk is not read.
         return riff({chunk("LIST", Bytes(5, 'x'), false), chunk("fmt ", wav_fmt(1, 1, 44100, 24), false),
                      chunk("data", pinned_bytes(3 * 777, 53), false), chunk("data", Bytes(6), false)});
       }, "550ab4d5084d86e0 1x777"},
      {"wav float cut in a frame", [] {
         // The cut falls inside a frame: the 3000 whole frames are kept and the partial one is
         // dropped, not refused.
         return cut_to(writer_bytes(pinned_audio(2, 5000, 48000, 54), W, S::Float32), 58 + 8 * 3000 + 5);
       },
       "aef0f57be2eab7fb 2x3000"},
      {"wav pcm24 cut in the header", [] {
         // At 60 bytes no data chunk header is complete, so the reader finds none.
         return cut_to(writer_bytes(pinned_audio(2, 10, 48000, 55), W, S::Pcm24), 60);
       },
       "WAV file has no data chunk"},
      {"aiff cut short", [] { return cut_to(writer_bytes(pinned_audio(2, 5000, 48000, 56), A, S::Pcm16), 4000); },
       "AIFF sound data is shorter than announced"},
      {"aiff ssnd before comm, offset, extra data", [] {
         // SSND comes before COMM, skips 5 offset bytes, and holds 7 bytes beyond the 999
         // announced frames, which are ignored.
         return form("AIFF", {chunk("SSND", cat({be(5, 4), be(0, 4), Bytes(5), pinned_bytes(4 * 999 + 7, 57)}), true),
                              chunk("COMM", aiff_comm(2, 999, 16, 22050), true)});
       }, "7151504b38c58e77 2x999"},
      {"flac cut in a frame", [] {
         // Unlike WAV and the cut-off AIFF chunk above, a FLAC stream cut inside a frame is
         // refused as a whole.
         return cut_to(writer_bytes(pinned_audio(2, 20000, 48000, 58), F, S::Pcm16), 30000);
       },
       "unexpected end of FLAC data"},
      {"flac cut in the metadata", [] {
         // 30 bytes end inside the metadata, so not even the stream header is complete.
         return cut_to(writer_bytes(pinned_audio(1, 100, 48000, 59), F, S::Pcm16), 30);
       },
       "not a FLAC stream"},

      // Refusals.
      {"not audio", [] { return pinned_bytes(100, 60); },
       "unrecognised audio file (expected WAV, AIFF or FLAC)"},
      {"rf64", [] { return cat({tag("RF64"), Bytes(40)}); }, "RF64 files are not supported"},
      {"wav without data", [] { return riff({chunk("fmt ", wav_fmt(1, 1, 8000, 16), false)}); },
       "WAV file has no data chunk"},
      {"wav data first", [] {
         return riff({chunk("data", Bytes(4), false), chunk("fmt ", wav_fmt(1, 1, 8000, 16), false)});
       }, "WAV data chunk precedes the fmt chunk"},
      {"wav mu-law", [] { return wav_of(7, 1, 8, Bytes(10)); },
       "unsupported WAV encoding (format tag 7); only PCM and IEEE float are read"},
      {"wav 12-bit", [] { return wav_of(1, 1, 12, Bytes(10)); }, "unsupported sample size: 12-bit PCM"},
      {"wav 9 channels", [] { return wav_of(1, 9, 16, Bytes(36)); }, "unsupported channel count 9"},
      {"wav over the frame limit", [] { return wav_of(1, 2, 16, Bytes(4 * 11)); },
       "file holds 11 frames, more than the limit of 10", ReadLimits{.max_frames = 10}},
      {"wav over the channel limit", [] { return wav_of(1, 2, 16, Bytes(8)); },
       "unsupported channel count 2", ReadLimits{.max_channels = 1}},
      {"aiff without sound", [] { return form("AIFF", {chunk("COMM", aiff_comm(1, 2, 16, 8000), true)}); },
       "AIFF file has no SSND chunk"},
      {"aifc ulaw", [] { return aifc_of(1, 16, "ulaw", Bytes(4)); }, "unsupported AIFF-C compression 'ulaw'"},
      {"aiff over the frame limit", [] { return aiff_of(1, 16, Bytes(2 * 11)); },
       "file holds 11 frames, more than the limit of 10", ReadLimits{.max_frames = 10}},
      {"flac over the frame limit", [] { return flac_verbatim(1, 16, 11, 61); },
       "FLAC stream holds 11 frames, more than the limit of 10", ReadLimits{.max_frames = 10}},
      {"flac over the channel limit", [] { return flac_verbatim(2, 16, 11, 62); },
       "unsupported channel count 2", ReadLimits{.max_channels = 1}},
      {"flac 32-bit", [] {
         // Only a stream header is built; refusing 32-bit needs no frames.
         flac::StreamInfo info;
         info.sample_rate = 44100;
         info.channels = 1;
         info.bits_per_sample = 32;
         return stream_header(info);
       }, "unsupported FLAC format: 44100 Hz, 32 bits"},
  };
  return cases;
}

TEST(DecodedSamples, EveryFileDecodesToItsRecordedSamplesFromMemoryAndFromDisk) {
  // One temporary directory for all cases; the same file name is overwritten by each.
  tonvel_testing::TempDir dir;
  for (const PinnedCase& c : pinned_cases()) {
    const Bytes bytes = c.file();
    const std::string from_memory = answer_of(decode_audio(bytes, c.limits));
    EXPECT_EQ(from_memory, c.answer) << c.what;
    const auto path = dir / "pinned.bin";
    write_bytes(path, bytes);
    const auto from_disk = read_audio_file(path, c.limits);
    if (from_disk) {
      EXPECT_EQ(digest_of(*from_disk), c.answer) << c.what << " (from disk)";
    } else {
      // Reading from disk prefixes the same refusal with the path and ": ".
      EXPECT_EQ(from_disk.error(), path.string() + ": " + c.answer) << c.what << " (from disk)";
    }
  }
}

// Reading from disk writes each sample once into channels reserved to
// their length: what it allocates beyond the samples is a bounded scratch
// (the FLAC decoder's read-ahead being the largest), never a copy of the
// file nor channels grown by doubling. A quiet tone compresses to a small
// part of its verbatim size, as most music does, and is still reserved to
// its announced length.
TEST(DecodedSamples, ReadingFromDiskAllocatesTheSamplesAndABoundedScratch) {
  // Not a multiple of the 4096-frame FLAC block, so a short last block is decoded too.
  constexpr uint64_t kFrames = 1000003;
  // 3 MiB is the allowance for everything a read allocates besides the samples.
  constexpr uint64_t kScratch = uint64_t{3} << 20;
  tonvel_testing::TempDir dir;
  const AudioData noise = pinned_audio(2, kFrames, 48000, 70);
  AudioData tone;
  tone.sample_rate = 48000;
  for (int c = 0; c < 2; ++c) {
    std::vector<float>& channel = tone.channels.emplace_back(kFrames);
    for (size_t i = 0; i < kFrames; ++i) {
      // A quiet sine, each channel offset in phase by its index, which compresses far below its
      // verbatim size.
      channel[i] = static_cast<float>(0.01 * std::sin(0.0577 * static_cast<double>(i) + c));
    }
  }
  struct Case {
    const AudioData& audio;
    FileFormat format;
    SampleFormat sample_format;
  };
  const Case cases[] = {{noise, FileFormat::Wav, SampleFormat::Float32},
                        {noise, FileFormat::Wav, SampleFormat::Pcm24},
                        {noise, FileFormat::Aiff, SampleFormat::Pcm16},
                        {noise, FileFormat::Flac, SampleFormat::Pcm24},
                        {tone, FileFormat::Flac, SampleFormat::Pcm16},
                        {tone, FileFormat::Flac, SampleFormat::Pcm24}};
  for (const Case& c : cases) {
    const auto path = dir / "long.bin";
    const Bytes bytes = writer_bytes(c.audio, c.format, c.sample_format);
    write_bytes(path, bytes);
    // The difference of the process-wide counters before and after covers the read alone, not the
    // writing.
    const uint64_t before = tonvel_testing::bytes_allocated_in_process();
    auto decoded = read_audio_file(path, ReadLimits{});
    const uint64_t used = tonvel_testing::bytes_allocated_in_process() - before;
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->audio.frames(), kFrames);
    // 2 channels × 1000003 frames × 4 bytes = 8000024 bytes.
    const uint64_t samples = 2 * kFrames * sizeof(float);
    // The lower bound shows the channels really hold every sample.
    EXPECT_GE(used, samples);
    // The upper bound allows no second copy of the samples: a copy of the file or a doubled
    // channel would add about 8 MB, far beyond the 3 MiB scratch.
    EXPECT_LE(used, samples + kScratch) << "format " << static_cast<int>(c.format) << ", sample format "
                                        << static_cast<int>(c.sample_format) << ", " << bytes.size()
                                        << " bytes";
  }
}

}  // namespace
}  // namespace tonvel_render::file
