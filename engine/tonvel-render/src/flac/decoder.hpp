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

// Decodes a whole stream of at most `max_frames` frames.
std::expected<Decoded, std::string> decode(std::span<const uint8_t> bytes, uint64_t max_frames);

// Reads the residual of a subframe of `block_size` samples whose predictor
// has `order` warm-up samples, appending block_size - order values.
std::expected<void, std::string> read_residual(BitReader& reader, uint32_t order,
                                               uint32_t block_size, std::vector<int64_t>& out);

}  // namespace tonvel_render::flac
