#pragma once
// Sample layouts shared by the WAV and AIFF readers and writers: the
// reader's format check, interleaved bytes to planar floats, and planar
// floats to integers (with the deterministic TPDF dither) or to bytes.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "file/quantise.hpp"
#include "tonvel_dsp/core/simd_level.hpp"
#include "tonvel_render/file.hpp"

namespace tonvel_render::file {

class FileBytes;

// Readers only: channel count, then rate, then sample size.
[[nodiscard]] std::expected<void, std::string> check_format(uint64_t channels, uint64_t sample_rate, uint32_t bits,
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
[[nodiscard]] std::expected<std::vector<std::vector<float>>, std::string> deinterleave(std::span<const uint8_t> bytes,
                                                                                       const SampleLayout& layout,
                                                                                       const ReadLimits& limits);

// The same for the `length` bytes from `offset` of a file, read a piece at
// a time straight into the channels.
[[nodiscard]] std::expected<std::vector<std::vector<float>>, std::string> read_samples(FileBytes& bytes,
                                                                                       uint64_t offset, uint64_t length,
                                                                                       const SampleLayout& layout,
                                                                                       const ReadLimits& limits);

// Planar floats to stored samples, one piece at a time: each channel's
// dither stream carries on from one piece to the next, so audio written in
// pieces gives the bytes of the same audio written whole.
class SampleEncoder {
 public:
  // `bits` 16, 24 or 32 for integers (dither and seed apply), or the float
  // formats through `interleave`.
  SampleEncoder(uint32_t channels, SampleFormat format, bool dither, uint64_t seed);

  // Floats of one channel to integers of the format's size, rounded half
  // away from zero, with triangular dither of +-1 LSB when asked.
  void quantise(uint32_t channel, std::span<const float> in, int32_t* out);
  // `frames` frames, one slice per channel, frame by frame and channel by
  // channel in the format's bytes.
  void interleave(std::span<const float* const> channels, uint64_t frames, bool big_endian,
                  uint8_t* out);

  uint64_t clipped_samples() const { return clipped_; }
  uint64_t nonfinite_samples() const { return nonfinite_; }

 private:
  SampleFormat format_;
  bool dither_;
  tonvel_dsp::core::SimdLevel level_;
  std::vector<uint64_t> states_;  // per channel
  std::vector<int32_t> integers_;
  uint64_t clipped_ = 0;
  uint64_t nonfinite_ = 0;
};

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

// What every writer accepts: 1 to 8 channels, rates from 1 to 768000 Hz.
[[nodiscard]] std::expected<void, std::string> check_channel_count(uint64_t channels);
[[nodiscard]] std::expected<void, std::string> check_rate(uint32_t sample_rate);

// The FLAC writer's sample size for a sample format: 16 or 24 bits only.
[[nodiscard]] std::expected<uint32_t, std::string> flac_sample_bits(SampleFormat format);

// A WAV or AIFF file: its header, then the interleaved samples and a pad
// byte when their size is odd.
Encoded append_samples(std::vector<uint8_t> header, const AudioData& audio, const EncodeOptions& options,
                       bool big_endian);

// Bits and bytes of one stored sample.
uint32_t sample_bits(SampleFormat format);
inline uint32_t sample_bytes(SampleFormat format) { return sample_bits(format) / 8; }
inline bool is_float_format(SampleFormat format) {
  return format == SampleFormat::Float32 || format == SampleFormat::Float64;
}

}  // namespace tonvel_render::file
