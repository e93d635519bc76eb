/*
 * Reads and writes RIFF WAVE files holding integer PCM or IEEE float samples. read_wav walks the
 * chunks from byte 12 and keeps the last fmt chunk read_fmt accepts. At the first data chunk it
 * hands that byte range and a layout built from the format to read_samples. wav_header builds
 * every byte before the samples for a given frame count and fails if the RIFF size would not fit
 * its 32-bit field. encode_wav puts that header in front of the samples append_samples codes.
 */
#include "file/wav.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "file/bytes.hpp"
#include "file/file_bytes.hpp"
#include "file/pcm.hpp"

namespace tonvel_render::file {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
// An extensible fmt chunk carries its real format tag in its sub-format, which read_fmt reads in
// place of this one.
constexpr uint16_t kTagExtensible = 0xFFFE;
// The sub-format identifier of extensible integer PCM.
constexpr std::array<uint8_t, 16> kPcmSubFormat{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// The largest value a 32-bit RIFF size field holds.
constexpr uint64_t kWavMax32 = 0xFFFFFFFFull;
// The fields of a fmt chunk that are read: up to the extensible form's
// sub-format tag.
constexpr size_t kFmtBytesRead = 26;

struct WavFormat {
  uint16_t tag = 0;
  uint32_t channels = 0;
  uint32_t sample_rate = 0;
  uint32_t bits = 0;
};

// body holds at most the first 26 bytes of the fmt chunk, and size is the chunk's declared length.
// The caller ensures size is at least 16, so offsets 0 to 15 are present. For the extensible form,
// the sub-format's first two bytes replace the tag, so they too must be 1 or 3.
[[nodiscard]] std::expected<WavFormat, std::string> read_fmt(const uint8_t* body, uint64_t size,
                                                             const ReadLimits& limits) {
  WavFormat f;
  f.tag = static_cast<uint16_t>(load_le(body, 2));
  f.channels = static_cast<uint32_t>(load_le(body + 2, 2));
  f.sample_rate = static_cast<uint32_t>(load_le(body + 4, 4));
  const auto block_align = static_cast<uint32_t>(load_le(body + 12, 2));
  f.bits = static_cast<uint32_t>(load_le(body + 14, 2));
  if (f.tag == kTagExtensible) {
    // The sub-format tag ends at byte 26, so a shorter extensible chunk cannot supply it.
    if (size < 26) return std::unexpected(std::string("truncated WAVE_FORMAT_EXTENSIBLE header"));
    f.tag = static_cast<uint16_t>(load_le(body + 24, 2));
  }
  if (f.tag != kTagPcm && f.tag != kTagFloat) {
    return std::unexpected(fmt::format(
        "unsupported WAV encoding (format tag {}); only PCM and IEEE float are read", f.tag));
  }
  if (auto ok = check_format(f.channels, f.sample_rate, f.bits, f.tag == kTagFloat, limits.max_channels);
      !ok) {
    return std::unexpected(ok.error());
  }
  // The frame size must be whole bytes per sample times channels: 24-bit stereo needs 6.
  if (block_align != (f.bits / 8) * f.channels) {
    return std::unexpected(std::string("inconsistent WAV block alignment"));
  }
  return f;
}

}  // namespace

std::expected<DecodedFile, std::string> read_wav(FileBytes& bytes, const ReadLimits& limits) {
  const uint64_t end = bytes.size();
  std::optional<WavFormat> format;
  // A chunk header, or as much of a fmt body as is read.
  std::array<uint8_t, kFmtBytesRead> head{};
  // Skips "RIFF", its size field and "WAVE". The RIFF size is not consulted; the file's own length
  // bounds the walk.
  uint64_t p = 12;
  while (true) {
    // p can pass end when a chunk's padded length runs beyond the file, so this is tested before
    // end - p is taken.
    if (p > end || end - p < 8) return std::unexpected(std::string("WAV file has no data chunk"));
    auto chunk = bytes.read(p, 8, head.data());
    if (!chunk) return std::unexpected(chunk.error());
    const uint64_t size = load_le(chunk->data() + 4, 4);
    const uint64_t body = p + 8;
    if (tag_is(chunk->data(), "fmt ")) {
      // A fmt body must lie wholly inside the file and hold at least the 16 basic bytes.
      if (size > end - body || size < 16) return std::unexpected(std::string("truncated WAV fmt chunk"));
      auto fields = bytes.read(body, static_cast<size_t>(std::min<uint64_t>(size, kFmtBytesRead)), head.data());
      if (!fields) return std::unexpected(fields.error());
      auto f = read_fmt(fields->data(), size, limits);
      if (!f) return std::unexpected(f.error());
      // A later fmt chunk replaces an earlier one.
      format = *f;
    } else if (tag_is(chunk->data(), "data")) {
      if (!format) return std::unexpected(std::string("WAV data chunk precedes the fmt chunk"));
      const uint64_t remaining = end - body;
      // A declared size of 0, or one beyond the file, means "the rest of the file". For example,
      // 0xFFFFFFFF in a 1000-byte file whose data starts at 44 gives 956 bytes.
      const uint64_t usable = (size >= 1 && size <= remaining) ? size : remaining;
      SampleLayout layout;
      layout.channels = format->channels;
      layout.bits = format->bits;
      layout.is_float = format->tag == kTagFloat;
      // WAV's 8-bit samples are stored unsigned, with 128 as silence.
      layout.unsigned_8bit = true;
      auto channels = read_samples(bytes, body, usable, layout, limits);
      if (!channels) return std::unexpected(channels.error());
      DecodedFile out;
      out.audio.channels = std::move(*channels);
      out.audio.sample_rate = format->sample_rate;
      out.bits_per_sample = format->bits;
      out.format = FileFormat::Wav;
      out.is_float = layout.is_float;
      // Only the first data chunk is read. Chunks after it are never visited.
      return out;
    }
    // Chunks are padded to an even length.
    const uint64_t next = body + size + (size & 1);
    // Detects a size that wraps the 64-bit offset, which would otherwise send the walk backwards.
    if (next < body) return std::unexpected(std::string("corrupt WAV chunk size"));
    p = next;
  }
}

std::expected<std::vector<uint8_t>, std::string> wav_header(uint32_t channels, uint32_t sample_rate,
                                                            SampleFormat sf, uint64_t frames) {
  const uint32_t bytes_per_sample = sample_bytes(sf);
  const bool is_float = is_float_format(sf);
  // Every integer format except 16-bit with one or two channels is written extensible; floats
  // never are.
  const bool extensible = !is_float && (sf != SampleFormat::Pcm16 || channels > 2);
  // 16 bytes are the basic fields, 18 add the cbSize field, and 40 add cbSize's 22 extension
  // bytes.
  const uint32_t fmt_size = is_float ? 18 : (extensible ? 40 : 16);
  // For example, 48000 frames of 24-bit stereo give 48000 × 2 × 3 = 288000 bytes.
  const uint64_t data_size = frames * channels * bytes_per_sample;
  const uint64_t pad = data_size & 1;
  // "WAVE", the fmt chunk, the fact chunk of float files and the data
  // chunk's header.
  const uint64_t riff_size = 4 + (8 + fmt_size) + (is_float ? 12 : 0) + 8 + data_size + pad;
  // Because data_size never exceeds riff_size, passing this check also makes the data size fit its
  // 4-byte field.
  if (riff_size > kWavMax32) {
    return std::unexpected(std::string(
        "audio is too long for a WAV file (4 GiB limit); render a shorter range or use FLAC"));
  }

  std::vector<uint8_t> b;
  store_tag(b, "RIFF");
  store_le(b, riff_size, 4);
  store_tag(b, "WAVE");
  store_tag(b, "fmt ");
  store_le(b, fmt_size, 4);
  store_le(b, is_float ? kTagFloat : (extensible ? kTagExtensible : kTagPcm), 2);
  store_le(b, channels, 2);
  store_le(b, sample_rate, 4);
  const uint32_t block_align = channels * bytes_per_sample;
  store_le(b, uint64_t{sample_rate} * block_align, 4);
  store_le(b, block_align, 2);
  store_le(b, sample_bits(sf), 2);
  // cbSize: 22 extension bytes for extensible, 0 for float.
  if (fmt_size >= 18) store_le(b, extensible ? 22 : 0, 2);
  if (extensible) {
    store_le(b, sample_bits(sf), 2);
    store_le(b, channels == 1 ? 4 : (channels == 2 ? 3 : 0), 4);  // centre; left and right
    b.insert(b.end(), kPcmSubFormat.begin(), kPcmSubFormat.end());
  }
  if (is_float) {
    store_tag(b, "fact");
    store_le(b, 4, 4);
    store_le(b, frames & kWavMax32, 4);
  }
  store_tag(b, "data");
  store_le(b, data_size, 4);
  return b;
}

std::expected<Encoded, std::string> encode_wav(const AudioData& audio, const EncodeOptions& options) {
  auto header = wav_header(static_cast<uint32_t>(audio.channels.size()), audio.sample_rate,
                           options.sample_format, audio.frames());
  if (!header) return std::unexpected(std::move(header.error()));
  return append_samples(std::move(*header), audio, options, false);
}

}  // namespace tonvel_render::file
