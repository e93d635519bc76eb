#pragma once
// AIFF and AIFF-C files: big- and little-endian PCM, 32- and 64-bit float.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tonvel_render/file.hpp"

namespace tonvel_render::file {

class FileBytes;

// A file that starts "FORM" and has "AIFF" or "AIFC" at 8.
[[nodiscard]] std::expected<DecodedFile, std::string> read_aiff(FileBytes& bytes, const ReadLimits& limits);

// The header of an AIFF or AIFF-C file of `frames` frames: everything
// before the samples, of a length that depends only on the sample format.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> aiff_header(uint32_t channels, uint32_t sample_rate,
                                                                           SampleFormat format, uint64_t frames);

// Integer formats as AIFF, float formats as AIFF-C ("fl32", "fl64").
[[nodiscard]] std::expected<Encoded, std::string> encode_aiff(const AudioData& audio, const EncodeOptions& options);

}  // namespace tonvel_render::file
