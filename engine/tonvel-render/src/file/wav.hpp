#pragma once
// WAV (RIFF) files: PCM and IEEE float, plain and extensible.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tonvel_render/file.hpp"

namespace tonvel_render::file {

class FileBytes;

// A file that starts "RIFF" and has "WAVE" at 8.
[[nodiscard]] std::expected<DecodedFile, std::string> read_wav(FileBytes& bytes, const ReadLimits& limits);

// The header of a WAV file of `frames` frames: everything before the
// samples. Its length depends only on the sample format, so a writer that
// does not yet know the length can leave room for it and write it last.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> wav_header(uint32_t channels, uint32_t sample_rate,
                                                                          SampleFormat format, uint64_t frames);

// Plain 16-bit PCM for one or two channels, the extensible form for more
// channels and for 24- and 32-bit integers, format 3 with a "fact" chunk for
// floats.
[[nodiscard]] std::expected<Encoded, std::string> encode_wav(const AudioData& audio, const EncodeOptions& options);

}  // namespace tonvel_render::file
