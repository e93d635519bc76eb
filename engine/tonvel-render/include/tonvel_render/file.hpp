#pragma once
// Audio files: WAV (PCM and IEEE float, plain and extensible), AIFF and
// AIFF-C (big- and little-endian PCM, 32- and 64-bit float) and FLAC, read
// into planar floats and written from them with a fixed header layout,
// optional TPDF dither and an atomic write that never replaces an existing
// file unless asked to. Every failure is an English message (lower case, no
// final full stop).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tonvel_render/audio_data.hpp"

namespace tonvel_render::file {

enum class FileFormat : uint8_t { Wav = 0, Aiff = 1, Flac = 2 };

// The format a path's extension names ("wav", "wave", "aif", "aiff", "aifc",
// "flac", ASCII case ignored), or none.
std::optional<FileFormat> from_extension(const std::filesystem::path& path);

struct ReadLimits {
  uint64_t max_bytes = 2147483648ull;   // 2 GiB
  uint64_t max_frames = 1382400000ull;  // 8 hours at 48 kHz
  uint64_t max_channels = 8;
};

struct DecodedFile {
  AudioData audio;
  // The file's sample size (AIFF: rounded up to whole bytes; FLAC: the
  // STREAMINFO value).
  uint32_t bits_per_sample = 0;
  FileFormat format = FileFormat::Wav;
  // IEEE float samples (WAV format 3, AIFF-C fl32/fl64); never for FLAC.
  bool is_float = false;
};

enum class SampleFormat : uint8_t { Pcm16 = 0, Pcm24 = 1, Pcm32 = 2, Float32 = 3, Float64 = 4 };

struct EncodeOptions {
  // Seed of the dither generator; the same seed always gives the same file.
  uint64_t seed = 0x5EED;
  SampleFormat sample_format = SampleFormat::Pcm24;
  FileFormat format = FileFormat::Wav;
  // TPDF dither when quantising to integers (ignored for float formats).
  bool dither = false;
  // Replace an existing file.
  bool overwrite = false;
};

struct Encoded {
  std::vector<uint8_t> bytes;
  uint64_t frames = 0;
  // Integer samples whose rounded value lay outside the range (clamped).
  uint64_t clipped_samples = 0;
  // NaN or infinite input samples, written as zero.
  uint64_t nonfinite_samples = 0;
};

struct WriteReport {
  uint64_t bytes = 0;
  uint64_t frames = 0;
  uint64_t clipped_samples = 0;
  uint64_t nonfinite_samples = 0;
};

// Decodes a whole file held in memory; the container is recognised by its
// first bytes.
[[nodiscard]] std::expected<DecodedFile, std::string> decode_audio(std::span<const uint8_t> bytes,
                                                                   const ReadLimits& limits);

// Reads and decodes a file; messages name the path.
[[nodiscard]] std::expected<DecodedFile, std::string> read_audio_file(const std::filesystem::path& path,
                                                                      const ReadLimits& limits);

// The complete bytes of a file in the chosen container and sample format.
[[nodiscard]] std::expected<Encoded, std::string> encode_audio(const AudioData& audio, const EncodeOptions& options);

// Writes the bytes atomically; without `overwrite` an existing path is never
// replaced, also one that appears while writing.
[[nodiscard]] std::expected<void, std::string> write_atomic(const std::filesystem::path& path,
                                                            std::span<const uint8_t> bytes, bool overwrite);

// Encodes and writes atomically. An existing path without `overwrite` fails
// before anything is encoded.
[[nodiscard]] std::expected<WriteReport, std::string> write_audio_file(const std::filesystem::path& path,
                                                                       const AudioData& audio,
                                                                       const EncodeOptions& options);

}  // namespace tonvel_render::file
