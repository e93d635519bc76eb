#pragma once
// The STREAMINFO block: the stream's rate, channels, sample size, length and
// MD5 signature, as the encoder writes it and the decoder reads it.

#include <cstdint>

#include "tonvel_base/md5.hpp"

namespace tonvel_render::flac {

// "fLaC", the 4-byte block header and the 34-byte STREAMINFO body.
inline constexpr uint32_t kStreamHeaderBytes = 42;
inline constexpr uint32_t kStreamInfoBytes = 34;
// The frame header's longest form: sync and codes (4), a 7-byte frame
// number, a 2-byte block size, a 2-byte rate and the CRC-8.
inline constexpr uint32_t kMaxFrameHeaderBytes = 16;
// The largest rate the writer accepts (the most a frame header can state,
// 65535 tens of hertz), the 24-bit frame size field and the 36-bit total.
inline constexpr uint32_t kMaxStreamRate = 655350;
inline constexpr uint32_t kMaxFrameSizeField = 0xFFFFFF;
inline constexpr uint64_t kMaxTotalFrames = uint64_t{1} << 36;

struct StreamInfo {
  uint32_t min_block = 4096;
  uint32_t max_block = 4096;
  uint32_t min_frame_bytes = 0;
  uint32_t max_frame_bytes = 0;
  uint32_t sample_rate = 0;
  uint32_t channels = 0;
  uint32_t bits_per_sample = 0;
  uint64_t total_frames = 0;
  tonvel_base::md5::Digest md5{};
};

// Writes "fLaC", the header of one last STREAMINFO block and its body into
// the first kStreamHeaderBytes bytes at `out`.
void write_stream_header(const StreamInfo& info, uint8_t* out);

// Reads a STREAMINFO body of kStreamInfoBytes bytes.
StreamInfo read_stream_info(const uint8_t* body);

}  // namespace tonvel_render::flac
