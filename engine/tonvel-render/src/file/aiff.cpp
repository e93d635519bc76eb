#include "file/aiff.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "file/bytes.hpp"
#include "file/file_bytes.hpp"
#include "file/pcm.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_render::file {
namespace {

constexpr uint64_t kAiffMax32 = 0xFFFFFFFFull;
// The version stamp of the one AIFF-C revision there is.
constexpr uint32_t kAifcVersion = 0xA2805140;
// Exponent bias of the 80-bit extended sample rate.
constexpr int kExtendedBias = 16383;
// The fields of a COMM chunk that are read: up to AIFF-C's compression
// type.
constexpr size_t kCommBytesRead = 22;

struct Compression {
  std::string_view type;
  bool big_endian;
  bool is_float;
};

// AIFF-C compression types read as plain samples.
constexpr std::array<Compression, 7> kCompressions{{
    {"NONE", true, false},
    {"twos", true, false},
    {"sowt", false, false},
    {"fl32", true, true},
    {"FL32", true, true},
    {"fl64", true, true},
    {"FL64", true, true},
}};

const Compression* find_compression(const uint8_t* type) {
  for (const Compression& c : kCompressions) {
    if (tag_is(type, c.type)) return &c;
  }
  return nullptr;
}

struct Comm {
  uint32_t channels = 0;
  uint64_t frames = 0;
  uint32_t bits = 0;  // rounded up to whole bytes
  uint32_t sample_rate = 0;
  bool big_endian = true;
  bool is_float = false;
};

[[nodiscard]] std::expected<Comm, std::string> read_comm(const uint8_t* body, uint64_t size, bool aifc,
                                                         const ReadLimits& limits) {
  if (size < 18) return std::unexpected(std::string("truncated AIFF COMM chunk"));
  Comm c;
  c.channels = static_cast<uint32_t>(load_be(body, 2));
  c.frames = load_be(body + 2, 4);
  const auto sample_size = static_cast<uint32_t>(load_be(body + 6, 2));
  const int exponent = static_cast<int>(load_be(body + 8, 2) & 0x7FFF);
  const uint64_t mantissa = load_be(body + 10, 8);
  const double rate = std::ldexp(static_cast<double>(mantissa), exponent - kExtendedBias - 63);
  if (!std::isfinite(rate) || rate < 1000.0 || rate > 768000.0) {
    return std::unexpected(std::string("unsupported AIFF sample rate"));
  }
  c.sample_rate = static_cast<uint32_t>(std::round(rate));
  if (aifc) {
    if (size < 22) return std::unexpected(std::string("truncated AIFF-C COMM chunk"));
    const Compression* compression = find_compression(body + 18);
    if (compression == nullptr) {
      return std::unexpected(fmt::format(
          "unsupported AIFF-C compression '{}'",
          tonvel_base::replace_invalid_utf8(std::string_view(reinterpret_cast<const char*>(body + 18), 4))));
    }
    c.big_endian = compression->big_endian;
    c.is_float = compression->is_float;
  }
  c.bits = (sample_size + 7) / 8 * 8;
  if (auto ok = check_format(c.channels, c.sample_rate, c.bits, c.is_float, limits.max_channels); !ok) {
    return std::unexpected(ok.error());
  }
  return c;
}

// The 80-bit extended form of an integer rate >= 1: exponent floor(log2
// rate), mantissa with the integer bit at the top.
void store_extended_rate(std::vector<uint8_t>& out, uint32_t rate) {
  const int e = std::bit_width(rate) - 1;
  store_be(out, static_cast<uint64_t>(e + kExtendedBias), 2);
  store_be(out, uint64_t{rate} << (63 - e), 8);
}

}  // namespace

std::expected<DecodedFile, std::string> read_aiff(FileBytes& bytes, const ReadLimits& limits) {
  if (bytes.size() < 20) return std::unexpected(std::string("AIFF file has no COMM chunk"));
  // A chunk header, or as much of a COMM body as is read.
  std::array<uint8_t, kCommBytesRead> head{};
  auto form = bytes.read(8, 4, head.data());
  if (!form) return std::unexpected(form.error());
  const bool aifc = tag_is(form->data(), "AIFC");
  const uint64_t end = bytes.size();
  std::optional<Comm> comm;
  // Where the sound data starts and how long it is.
  std::optional<std::pair<uint64_t, uint64_t>> sound;
  // A chunk cut off by the end of the file is read as far as it goes; the
  // walk ends where no whole chunk header is left.
  for (uint64_t p = 12; p <= end && end - p >= 8;) {
    auto chunk = bytes.read(p, 8, head.data());
    if (!chunk) return std::unexpected(chunk.error());
    const uint64_t size = load_be(chunk->data() + 4, 4);
    const uint64_t body = p + 8;
    const uint64_t body_size = std::min(size, end - body);
    if (tag_is(chunk->data(), "COMM")) {
      auto fields = bytes.read(body, static_cast<size_t>(std::min<uint64_t>(body_size, kCommBytesRead)), head.data());
      if (!fields) return std::unexpected(fields.error());
      auto c = read_comm(fields->data(), body_size, aifc, limits);
      if (!c) return std::unexpected(c.error());
      comm = *c;
    } else if (tag_is(chunk->data(), "SSND")) {
      if (body_size < 8) return std::unexpected(std::string("truncated AIFF SSND chunk"));
      auto fields = bytes.read(body, 4, head.data());
      if (!fields) return std::unexpected(fields.error());
      const uint64_t offset = load_be(fields->data(), 4);
      if (offset + 8 > body_size) return std::unexpected(std::string("invalid AIFF sound data offset"));
      sound = {body + 8 + offset, body_size - 8 - offset};
    }
    p = body + size + (size & 1);
  }
  if (!comm) return std::unexpected(std::string("AIFF file has no COMM chunk"));
  if (!sound) return std::unexpected(std::string("AIFF file has no SSND chunk"));
  const uint64_t needed = comm->frames * comm->bits * comm->channels / 8;
  if (sound->second < needed) {
    return std::unexpected(std::string("AIFF sound data is shorter than announced"));
  }
  SampleLayout layout;
  layout.channels = comm->channels;
  layout.bits = comm->bits;
  layout.is_float = comm->is_float;
  layout.big_endian = comm->big_endian;
  auto channels = read_samples(bytes, sound->first, needed, layout, limits);
  if (!channels) return std::unexpected(channels.error());
  DecodedFile out;
  out.audio.channels = std::move(*channels);
  out.audio.sample_rate = comm->sample_rate;
  out.bits_per_sample = comm->bits;
  out.format = FileFormat::Aiff;
  out.is_float = comm->is_float;
  return out;
}

std::expected<std::vector<uint8_t>, std::string> aiff_header(uint32_t channels, uint32_t sample_rate,
                                                             SampleFormat sf, uint64_t frames) {
  const bool aifc = is_float_format(sf);
  const uint64_t data_size = frames * channels * sample_bytes(sf);
  const uint64_t pad = data_size & 1;
  // The form type, FVER (AIFF-C), COMM and the SSND header with its offset
  // and block size fields.
  const uint64_t form_size = (aifc ? 64 : 46) + data_size + pad;
  if (form_size > kAiffMax32 || frames > kAiffMax32) {
    return std::unexpected(std::string("audio is too long for an AIFF file (4 GiB limit)"));
  }

  std::vector<uint8_t> b;
  store_tag(b, "FORM");
  store_be(b, form_size, 4);
  store_tag(b, aifc ? "AIFC" : "AIFF");
  if (aifc) {
    store_tag(b, "FVER");
    store_be(b, 4, 4);
    store_be(b, kAifcVersion, 4);
  }
  store_tag(b, "COMM");
  store_be(b, aifc ? 24 : 18, 4);
  store_be(b, channels, 2);
  store_be(b, frames, 4);
  store_be(b, sample_bits(sf), 2);
  store_extended_rate(b, sample_rate);
  if (aifc) {
    store_tag(b, sf == SampleFormat::Float32 ? "fl32" : "fl64");
    store_be(b, 0, 2);  // empty compression name: length 0 and its pad byte
  }
  store_tag(b, "SSND");
  store_be(b, data_size + 8, 4);
  store_be(b, 0, 4);  // offset
  store_be(b, 0, 4);  // block size
  return b;
}

std::expected<Encoded, std::string> encode_aiff(const AudioData& audio, const EncodeOptions& options) {
  auto header = aiff_header(static_cast<uint32_t>(audio.channels.size()), audio.sample_rate,
                            options.sample_format, audio.frames());
  if (!header) return std::unexpected(std::move(header.error()));
  return append_samples(std::move(*header), audio, options, true);
}

}  // namespace tonvel_render::file
