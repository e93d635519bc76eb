#pragma once
// Sample layouts shared by the WAV and AIFF readers and writers: the
// reader's format check, interleaved bytes to planar floats, and planar
// floats to integers (with the deterministic TPDF dither) or to bytes.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tonvel_render/file.hpp"

namespace tonvel_render::file {

// Readers only: channel count, then rate, then sample size.
std::expected<void, std::string> check_format(uint64_t channels, uint64_t sample_rate, uint32_t bits,
                                              bool is_float, uint64_t max_channels);

struct SampleLayout {
  uint32_t channels = 0;
  uint32_t bits = 0;  // 8, 16, 24, 32 or 64 (whole bytes)
  bool is_float = false;
  bool big_endian = false;
  bool unsigned_8bit = false;  // WAV's 8-bit samples are offset by 128
};

// Interleaved sample bytes to one float vector per channel; a trailing
// partial frame is dropped and NaN or infinite samples become 0.
std::expected<std::vector<std::vector<float>>, std::string> deinterleave(
    std::span<const uint8_t> bytes, const SampleLayout& layout, const ReadLimits& limits);

struct Quantised {
  std::vector<std::vector<int32_t>> channels;
  uint64_t clipped_samples = 0;
  uint64_t nonfinite_samples = 0;
};

// Floats to `bits`-bit integers (16, 24 or 32), rounded half away from zero,
// with triangular dither of +-1 LSB when asked; each channel draws from its
// own SplitMix64 stream derived from `seed`.
Quantised to_pcm(const AudioData& audio, uint32_t bits, bool dither, uint64_t seed);

struct Interleaved {
  std::vector<uint8_t> bytes;
  uint64_t clipped_samples = 0;
  uint64_t nonfinite_samples = 0;
};

// Frame by frame, channel by channel, in the options' sample format.
Interleaved interleave(const AudioData& audio, const EncodeOptions& options, bool big_endian);

// Bits and bytes of one stored sample.
uint32_t sample_bits(SampleFormat format);
inline uint32_t sample_bytes(SampleFormat format) { return sample_bits(format) / 8; }
inline bool is_float_format(SampleFormat format) {
  return format == SampleFormat::Float32 || format == SampleFormat::Float64;
}

}  // namespace tonvel_render::file
