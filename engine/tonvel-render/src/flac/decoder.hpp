#pragma once
// The FLAC reader: any native FLAC stream of 8 to 24 bits, with every
// subframe type (constant, verbatim, fixed and linear prediction), both
// residual coding methods with escape partitions, wasted bits and every
// stereo decorrelation. It checks each frame's CRC-8 and CRC-16, the
// announced length and the MD5 signature; malformed input ends with a
// message, never with a partial result.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "flac/bit_reader.hpp"

namespace tonvel_render::flac {

struct Decoded {
  std::vector<std::vector<int32_t>> channels;
  uint32_t sample_rate = 0;
  uint32_t bits_per_sample = 0;
  // True when STREAMINFO carried a non-zero signature (which then matched).
  bool md5_checked = false;
};

// Where a streaming decode reads its bytes: `read` fills up to `size` bytes
// at `into` and returns how many it gave, 0 at the end of the stream.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  [[nodiscard]] virtual std::expected<size_t, std::string> read(uint8_t* into, size_t size) = 0;
};

// A stream's layout, known once its metadata has been read.
struct StreamFormat {
  uint32_t channels = 0;
  uint32_t sample_rate = 0;
  uint32_t bits_per_sample = 0;
  // Frames STREAMINFO announces (0: not said).
  uint64_t total_frames = 0;
  // Where the first frame starts in the stream, in bytes.
  uint64_t frames_offset = 0;
};

// Where a streaming decode puts its samples: the format once, then every
// block in order, one slice per channel. A failure stops the decode.
class BlockSink {
 public:
  virtual ~BlockSink() = default;
  [[nodiscard]] virtual std::expected<void, std::string> format(const StreamFormat& format) = 0;
  [[nodiscard]] virtual std::expected<void, std::string> block(std::span<const int32_t* const> channels,
                                                               uint32_t frames) = 0;
};

// The frames a sink holding a whole stream of `stream_bytes` bytes reserves
// when told its format, so that its channels are filled in place and never
// moved: the announced length, but never more than the bytes after the
// metadata can hold (every frame takes at least its header, a subframe
// header per channel and its CRC, for at most 65536 samples), so a short
// file announcing a huge length reserves no more than its size allows. The
// reservation is address space: pages are provided only as they fill.
// Without an announced length it is twice what the bytes would hold as
// verbatim samples, and the channels grow beyond that as frames decode.
uint64_t frames_to_reserve(const StreamFormat& format, uint64_t stream_bytes);

// Decodes a stream as it is read: what is held at once is the frame being
// decoded and some read-ahead, whatever the stream's length. The checks and
// messages are decode's; blocks already handed on before a late failure
// (a wrong length or signature) are the caller's to discard. Answers whether
// the MD5 signature was checked.
[[nodiscard]] std::expected<bool, std::string> decode_stream(ByteSource& source, uint64_t max_frames, BlockSink& sink);

// Decodes a whole stream of at most `max_frames` frames.
[[nodiscard]] std::expected<Decoded, std::string> decode(std::span<const uint8_t> bytes, uint64_t max_frames);

// Reads the residual of a subframe of `block_size` samples whose predictor
// has `order` warm-up samples, appending block_size - order values.
[[nodiscard]] std::expected<void, std::string> read_residual(BitReader& reader, uint32_t order, uint32_t block_size,
                                                             std::vector<int64_t>& out);

}  // namespace tonvel_render::flac
