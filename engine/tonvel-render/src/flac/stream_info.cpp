/*
 * Serialises the STREAMINFO header and parses its body back, using one big-endian layout. The
 * writer emits the magic, a block header marked as the last metadata block, then the body. The
 * reader takes only the 34-byte body, which starts after those eight bytes.
 */
#include "flac/stream_info.hpp"

#include <algorithm>

namespace tonvel_render::flac {
namespace {

// Writes the low `bytes` bytes of value, most significant first, and drops higher bits: 0x1234
// written in one byte gives 0x34.
void put_be(uint8_t* out, uint64_t value, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

uint64_t get_be(const uint8_t* in, unsigned bytes) {
  uint64_t value = 0;
  for (unsigned i = 0; i < bytes; ++i) value = (value << 8) | in[i];
  return value;
}

}  // namespace

void write_stream_header(const StreamInfo& info, uint8_t* out) {
  const uint8_t magic[8] = {'f', 'L', 'a', 'C', 0x80, 0x00, 0x00, kStreamInfoBytes};
  std::copy(magic, magic + 8, out);
  uint8_t* body = out + 8;
  put_be(body + 0, info.min_block, 2);
  put_be(body + 2, info.max_block, 2);
  put_be(body + 4, info.min_frame_bytes, 3);
  put_be(body + 7, info.max_frame_bytes, 3);
  // Rate in the top 20 bits, channels minus one in 3, sample size minus one in 5, total in the low
  // 36; a total of 2^36 is stored as 0.
  const uint64_t packed = (uint64_t{info.sample_rate} << 44) | (uint64_t{info.channels - 1} << 41) |
                          (uint64_t{info.bits_per_sample - 1} << 36) |
                          (info.total_frames & (kMaxTotalFrames - 1));
  put_be(body + 10, packed, 8);
  std::copy(info.md5.begin(), info.md5.end(), body + 18);
}

StreamInfo read_stream_info(const uint8_t* body) {
  StreamInfo info;
  info.min_block = static_cast<uint32_t>(get_be(body + 0, 2));
  info.max_block = static_cast<uint32_t>(get_be(body + 2, 2));
  info.min_frame_bytes = static_cast<uint32_t>(get_be(body + 4, 3));
  info.max_frame_bytes = static_cast<uint32_t>(get_be(body + 7, 3));
  const uint64_t packed = get_be(body + 10, 8);
  info.sample_rate = static_cast<uint32_t>(packed >> 44);
  info.channels = static_cast<uint32_t>((packed >> 41) & 7) + 1;
  info.bits_per_sample = static_cast<uint32_t>((packed >> 36) & 31) + 1;
  info.total_frames = packed & (kMaxTotalFrames - 1);
  std::copy(body + 18, body + 34, info.md5.begin());
  return info;
}

}  // namespace tonvel_render::flac
