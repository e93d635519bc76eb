#pragma once
// Builds FLAC streams by hand for the decoder's tests: STREAMINFO with any
// field values, and frames whose header and subframes are written bit by
// bit, with correct CRCs unless a test breaks them on purpose.

#include <cstdint>
#include <functional>
#include <vector>

#include "flac/bit_writer.hpp"
#include "flac/crc.hpp"
#include "flac/stream_info.hpp"

namespace tonvel_render::testing {

inline std::vector<uint8_t> stream_header(const flac::StreamInfo& info) {
  std::vector<uint8_t> out(flac::kStreamHeaderBytes);
  flac::write_stream_header(info, out.data());
  return out;
}

struct FrameSpec {
  uint8_t second_byte = 0xF8;   // 0xF9: variable block size
  uint8_t size_code = 7;        // 7: (block size - 1) in two bytes
  uint8_t rate_code = 0;
  uint8_t assignment = 0;
  uint8_t sample_size_code = 0;  // 0: STREAMINFO's
  uint32_t block_size = 16;
  std::vector<uint8_t> rate_bytes;  // for rate codes 12 to 14
};

// Appends one frame: the header from `spec`, the subframes `body` writes,
// byte alignment and the CRC-16.
inline void append_frame(std::vector<uint8_t>& out, const FrameSpec& spec,
                         const std::function<void(flac::BitWriter&)>& body) {
  const size_t start = out.size();
  out.push_back(0xFF);
  out.push_back(spec.second_byte);
  out.push_back(static_cast<uint8_t>((spec.size_code << 4) | spec.rate_code));
  out.push_back(static_cast<uint8_t>((spec.assignment << 4) | (spec.sample_size_code << 1)));
  out.push_back(0x00);  // frame number 0
  if (spec.size_code == 6) out.push_back(static_cast<uint8_t>(spec.block_size - 1));
  if (spec.size_code == 7) {
    out.push_back(static_cast<uint8_t>((spec.block_size - 1) >> 8));
    out.push_back(static_cast<uint8_t>(spec.block_size - 1));
  }
  out.insert(out.end(), spec.rate_bytes.begin(), spec.rate_bytes.end());
  out.push_back(flac::crc8(out.data() + start, out.size() - start));
  flac::BitWriter writer(out);
  body(writer);
  writer.align();
  const uint16_t crc = flac::crc16(out.data() + start, out.size() - start);
  out.push_back(static_cast<uint8_t>(crc >> 8));
  out.push_back(static_cast<uint8_t>(crc));
}

// Recomputes the CRC-8 of a frame header of `header_bytes` bytes (CRC
// included) starting at `start`, after a test changed it.
inline void fix_header_crc(std::vector<uint8_t>& bytes, size_t start, size_t header_bytes) {
  bytes[start + header_bytes - 1] = flac::crc8(bytes.data() + start, header_bytes - 1);
}

// A verbatim subframe of `bits` bits per sample.
inline void put_verbatim(flac::BitWriter& w, const std::vector<int64_t>& samples, unsigned bits) {
  w.put(0x02, 8);
  for (int64_t s : samples) w.put(static_cast<uint64_t>(s), bits);
}

}  // namespace tonvel_render::testing
