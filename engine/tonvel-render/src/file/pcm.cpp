/*
 * Converts between interleaved stored samples and planar float channels. A read walks its byte
 * range in pieces of about 256 KiB and unpacks each piece in blocks of about 8192 samples. The
 * resulting floats are spread over per-channel vectors that were reserved up front. A write goes
 * through SampleEncoder, which quantises each channel to integers with its own dither state and
 * stores them interleaved as 2-, 3- or 4-byte words, or writes float formats word by word.
 * interleave and append_samples wrap the encoder for a whole AudioData, and the check functions
 * hold the limits that readers and writers accept.
 */
#include "file/pcm.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "file/file_bytes.hpp"
#include "file/unpack.hpp"
#include "large_buffer.hpp"

namespace tonvel_render::file {
namespace {

// Rates a reader accepts, in hertz.
constexpr uint64_t kMinReadRate = 1000;
constexpr uint64_t kMaxReadRate = 768000;
// Channels and rates a writer accepts.
constexpr uint64_t kMaxWriteChannels = 8;
constexpr uint32_t kMaxWriteRate = 768000;

// Bytes read from disk at a time: few reads, and the piece is still in the
// processor's cache when it is unpacked.
constexpr size_t kReadPieceBytes = size_t{256} << 10;
// Samples unpacked at a time before they go to their channels: 32 KiB of
// floats.
constexpr size_t kUnpackSamples = 8192;

// `frames` interleaved frames of unpacked floats to the ends of their
// channels, through `lane` (room for `frames`) when there are several.
void append_frames(const float* floats, size_t frames, std::vector<std::vector<float>>& channels,
                   std::vector<PagesAhead>& ahead, std::vector<float>& lane) {
  const size_t count = channels.size();
  for (size_t c = 0; c < count; ++c) ahead[c].keep_ahead(channels[c]);
  // With one channel the block is already in channel order, so no lane is needed.
  if (count == 1) {
    channels[0].insert(channels[0].end(), floats, floats + frames);
    return;
  }
  for (size_t c = 0; c < count; ++c) {
    // This gathers one channel out of the interleaved block: with two channels, frame f's samples
    // are floats[2f] and floats[2f+1].
    for (size_t f = 0; f < frames; ++f) lane[f] = floats[f * count + c];
    channels[c].insert(channels[c].end(), lane.begin(), lane.begin() + static_cast<ptrdiff_t>(frames));
  }
}

// Byte i counts up from the least significant byte, and big-endian order mirrors its position. For
// v 0x123456 in 3 big-endian bytes, p[0]=0x12, p[1]=0x34 and p[2]=0x56.
void store_word(uint8_t* p, uint64_t v, uint32_t bytes, bool big_endian) {
  for (uint32_t i = 0; i < bytes; ++i) {
    p[big_endian ? bytes - 1 - i : i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

// One word of `Bytes` bytes in the given order, put in the order of the
// file's bytes in a 32-bit register and stored whole: a three-byte word's
// fourth byte is written too, where the next word then goes.
template <uint32_t Bytes, bool BigEndian>
[[gnu::always_inline]] inline void store_whole(uint8_t* p, int32_t integer) {
  const auto v = static_cast<uint32_t>(integer);
  // For big-endian, the word is shifted to the top of the register and then byte-swapped so its
  // high byte comes first in memory. With Bytes 3 and 0x123456, v<<8 is 0x12345600 and the swap
  // gives 0x00563412, which a little-endian host stores as 12 34 56 00.
  const uint32_t word = BigEndian ? __builtin_bswap32(v << (32 - 8 * Bytes)) : v;
  std::memcpy(p, &word, Bytes == 3 ? 4 : Bytes);
}

// Planar integers of `count` channels to interleaved words of `Bytes` bytes
// in the given order, stereo with both channels in one step. The last
// frame's last word is stored byte by byte, so that nothing is written past
// the samples.
template <uint32_t Bytes, bool BigEndian>
void store_frames(const int32_t* integers, size_t count, uint64_t frames, uint8_t* p) {
  static_assert(Bytes >= 2 && Bytes <= 4);
  // This also keeps `frames - 1` below from wrapping when there are no frames.
  if (frames == 0 || count == 0) return;
  const uint64_t whole = frames - 1;
  // Stereo has its own loop that stores both channels of a frame together, with no inner loop over
  // channels.
  if (count == 2) {
    const int32_t* left = integers;
    const int32_t* right = integers + frames;
    for (uint64_t f = 0; f < whole; ++f, p += 2 * Bytes) {
      store_whole<Bytes, BigEndian>(p, left[f]);
      store_whole<Bytes, BigEndian>(p + Bytes, right[f]);
    }
  } else {
    for (uint64_t f = 0; f < whole; ++f) {
      for (size_t c = 0; c < count; ++c, p += Bytes) store_whole<Bytes, BigEndian>(p, integers[c * frames + f]);
    }
  }
  // In the last frame, every word except the final one can still be stored whole, because each
  // spilled fourth byte lands where the next word is then written.
  for (size_t c = 0; c + 1 < count; ++c, p += Bytes) store_whole<Bytes, BigEndian>(p, integers[c * frames + whole]);
  // Only the very last word is stored exactly. For stereo 24-bit with 2 frames (12 bytes), the
  // whole stores cover bytes 0 to 8 and this writes bytes 9 to 11.
  store_word(p, static_cast<uint32_t>(integers[(count - 1) * frames + whole]), Bytes, BigEndian);
}

// This turns the runtime byte order into a template argument, so the inner loops are compiled
// separately for each order.
template <uint32_t Bytes>
void store_frames(const int32_t* integers, size_t count, uint64_t frames, bool big_endian, uint8_t* p) {
  if (big_endian) {
    store_frames<Bytes, true>(integers, count, frames, p);
  } else {
    store_frames<Bytes, false>(integers, count, frames, p);
  }
}

}  // namespace

uint32_t sample_bits(SampleFormat format) {
  switch (format) {
    case SampleFormat::Pcm16: return 16;
    case SampleFormat::Pcm24: return 24;
    case SampleFormat::Pcm32: return 32;
    case SampleFormat::Float32: return 32;
    case SampleFormat::Float64: return 64;
  }
  // This is reached only for a value outside the enum's listed cases.
  return 16;
}

std::expected<void, std::string> check_channel_count(uint64_t channels) {
  if (channels == 0 || channels > kMaxWriteChannels) {
    return std::unexpected(std::string("audio must have 1 to 8 channels"));
  }
  return {};
}

std::expected<void, std::string> check_rate(uint32_t sample_rate) {
  if (sample_rate == 0 || sample_rate > kMaxWriteRate) {
    return std::unexpected(fmt::format("invalid sample rate {}", sample_rate));
  }
  return {};
}

std::expected<uint32_t, std::string> flac_sample_bits(SampleFormat format) {
  if (format != SampleFormat::Pcm16 && format != SampleFormat::Pcm24) {
    return std::unexpected(std::string("FLAC export supports 16-bit and 24-bit PCM"));
  }
  return sample_bits(format);
}

std::expected<void, std::string> check_format(uint64_t channels, uint64_t sample_rate, uint32_t bits,
                                              bool is_float, uint64_t max_channels) {
  if (channels == 0 || channels > max_channels) {
    return std::unexpected(fmt::format("unsupported channel count {}", channels));
  }
  if (sample_rate < kMinReadRate || sample_rate > kMaxReadRate) {
    return std::unexpected(fmt::format("unsupported sample rate {} Hz", sample_rate));
  }
  // 8-bit samples are accepted here for reading, while writers only produce the SampleFormat
  // sizes.
  const bool ok = is_float ? (bits == 32 || bits == 64)
                           : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!ok) {
    return std::unexpected(
        fmt::format("unsupported sample size: {}-bit {}", bits, is_float ? "float" : "PCM"));
  }
  return {};
}

std::expected<std::vector<std::vector<float>>, std::string> deinterleave(
    std::span<const uint8_t> bytes, const SampleLayout& layout, const ReadLimits& limits) {
  // In-memory bytes are wrapped as MemoryBytes, so they go through the same path as a file on
  // disk.
  MemoryBytes memory(bytes);
  return read_samples(memory, 0, bytes.size(), layout, limits);
}

std::expected<std::vector<std::vector<float>>, std::string> read_samples(
    FileBytes& bytes, uint64_t offset, uint64_t length, const SampleLayout& layout, const ReadLimits& limits) {
  // A frame is one sample per channel: 2 channels of 24 bits make 6 bytes.
  const size_t frame_size = size_t{layout.channels} * (layout.bits / 8);
  // A trailing partial frame is dropped: 13 bytes at 6 bytes per frame give 2 frames.
  const uint64_t frames = length / frame_size;
  // The frame limit is checked before any memory is reserved.
  if (frames > limits.max_frames) {
    return std::unexpected(
        fmt::format("file holds {} frames, more than the limit of {}", frames, limits.max_frames));
  }
  // Reserved, not sized: each sample is written once, where it stays.
  std::vector<std::vector<float>> channels(layout.channels);
  for (std::vector<float>& channel : channels) reserve_large(channel, frames);
  const SampleCoding coding = sample_coding(layout.bits, layout.is_float, layout.big_endian, layout.unsigned_8bit);
  const tonvel_dsp::core::SimdLevel level = tonvel_dsp::core::best_simd_level();
  // For stereo 24-bit, a piece is 262144 / 6 = 43690 frames, capped at the file's frame count so
  // that a short file gets a small scratch buffer. With 0 frames the cap gives 0 and the loop
  // below never runs.
  const uint64_t piece_frames = std::min<uint64_t>(std::max<size_t>(1, kReadPieceBytes / frame_size), frames);
  // A block is 8192 / channels frames, for example 4096 for stereo, and always at least one frame.
  const uint64_t block_frames = std::min<uint64_t>(std::max<size_t>(1, kUnpackSamples / layout.channels), frames);
  std::vector<uint8_t> scratch(piece_frames * frame_size);
  std::vector<float> floats(block_frames * layout.channels);
  std::vector<float> lane(layout.channels > 1 ? block_frames : 0);
  std::vector<PagesAhead> ahead(layout.channels);
  for (uint64_t done = 0; done < frames;) {
    const size_t n = static_cast<size_t>(std::min(piece_frames, frames - done));
    // The returned view may or may not be `scratch`, so only piece->data() is used from here on.
    auto piece = bytes.read(offset + done * frame_size, n * frame_size, scratch.data());
    if (!piece) return std::unexpected(piece.error());
    for (size_t f = 0; f < n;) {
      const size_t m = static_cast<size_t>(std::min<uint64_t>(block_frames, n - f));
      unpack_samples(piece->data() + f * frame_size, m * layout.channels, coding, floats.data(), level);
      append_frames(floats.data(), m, channels, ahead, lane);
      f += m;
    }
    done += n;
  }
  return channels;
}

SampleEncoder::SampleEncoder(uint32_t channels, SampleFormat format, bool dither, uint64_t seed)
    : format_(format),
      dither_(dither && !is_float_format(format)),
      level_(tonvel_dsp::core::best_simd_level()),
      states_(channels) {
  // Each channel's dither state is derived from the seed and its index, so channels draw different
  // streams from one seed.
  for (uint32_t k = 0; k < channels; ++k) states_[k] = seed ^ ((uint64_t{k} + 1) * kDitherStep);
}

void SampleEncoder::quantise(uint32_t channel, std::span<const float> in, int32_t* out) {
  QuantiseRun run;
  // The scale is 2^(bits-1): 32768 for 16-bit and 8388608 for 24-bit.
  run.scale = std::ldexp(1.0, static_cast<int>(sample_bits(format_)) - 1);
  run.dither = dither_;
  // The state is read from and written back to states_, so the next piece of this channel
  // continues the same dither stream.
  run.state = states_[channel];
  quantise_run(in, out, run, level_);
  states_[channel] = run.state;
  clipped_ += run.clipped;
  nonfinite_ += run.nonfinite;
}

void SampleEncoder::interleave(std::span<const float* const> channels, uint64_t frames,
                               bool big_endian, uint8_t* out) {
  const size_t count = channels.size();
  const uint32_t bytes = sample_bytes(format_);
  uint8_t* p = out;
  if (!is_float_format(format_)) {
    // integers_ is reused from call to call and laid out planar, with channel c starting at c *
    // frames, which is the layout store_frames expects.
    integers_.resize(frames * count);
    for (size_t c = 0; c < count; ++c) {
      quantise(static_cast<uint32_t>(c), {channels[c], frames}, integers_.data() + c * frames);
    }
    switch (bytes) {
      case 2: store_frames<2>(integers_.data(), count, frames, big_endian, p); break;
      case 3: store_frames<3>(integers_.data(), count, frames, big_endian, p); break;
      // Sizes 2 and 3 are named, and the default case takes Pcm32's 4 bytes; float formats never
      // reach this switch.
      default: store_frames<4>(integers_.data(), count, frames, big_endian, p); break;
    }
    return;
  }
  // For float formats, NaN and infinite samples become 0 and are counted. Float32 is stored as its
  // bit pattern, and Float64 is the float widened to double.
  for (uint64_t f = 0; f < frames; ++f) {
    for (size_t c = 0; c < count; ++c, p += bytes) {
      float x = channels[c][f];
      if (!std::isfinite(x)) {
        ++nonfinite_;
        x = 0.0f;
      }
      if (bytes == 4) {
        store_word(p, std::bit_cast<uint32_t>(x), 4, big_endian);
      } else {
        store_word(p, std::bit_cast<uint64_t>(static_cast<double>(x)), 8, big_endian);
      }
    }
  }
}

Quantised to_pcm(const AudioData& audio, uint32_t bits, bool dither, uint64_t seed) {
  // Any `bits` other than 16 or 24 gives Pcm32.
  const SampleFormat format = bits == 16 ? SampleFormat::Pcm16
                              : bits == 24 ? SampleFormat::Pcm24
                                           : SampleFormat::Pcm32;
  SampleEncoder encoder(static_cast<uint32_t>(audio.channels.size()), format, dither, seed);
  Quantised out;
  out.channels.reserve(audio.channels.size());
  for (size_t k = 0; k < audio.channels.size(); ++k) {
    // Each output vector is sized to its channel's length before quantise fills it in place.
    std::vector<int32_t>& samples = out.channels.emplace_back(audio.channels[k].size());
    encoder.quantise(static_cast<uint32_t>(k), audio.channels[k], samples.data());
  }
  out.clipped_samples = encoder.clipped_samples();
  out.nonfinite_samples = encoder.nonfinite_samples();
  return out;
}

Interleaved interleave(const AudioData& audio, const EncodeOptions& options, bool big_endian) {
  Interleaved out;
  const uint64_t frames = audio.frames();
  const size_t channels = audio.channels.size();
  // The buffer is sized to frames × channels × bytes per sample; for example, 100 stereo Pcm24
  // frames need 600 bytes.
  out.bytes.resize(frames * channels * sample_bytes(options.sample_format));
  std::vector<const float*> starts;
  for (const std::vector<float>& channel : audio.channels) starts.push_back(channel.data());
  SampleEncoder encoder(static_cast<uint32_t>(channels), options.sample_format, options.dither,
                        options.seed);
  encoder.interleave(starts, frames, big_endian, out.bytes.data());
  out.clipped_samples = encoder.clipped_samples();
  out.nonfinite_samples = encoder.nonfinite_samples();
  return out;
}

Encoded append_samples(std::vector<uint8_t> header, const AudioData& audio, const EncodeOptions& options,
                       bool big_endian) {
  Encoded out;
  out.bytes = std::move(header);
  Interleaved samples = interleave(audio, options, big_endian);
  out.bytes.insert(out.bytes.end(), samples.bytes.begin(), samples.bytes.end());
  // The sample data is padded to an even length: 3 mono 24-bit frames give 9 bytes, so a zero byte
  // is appended.
  if (samples.bytes.size() % 2 != 0) out.bytes.push_back(0);
  out.frames = audio.frames();
  out.clipped_samples = samples.clipped_samples;
  out.nonfinite_samples = samples.nonfinite_samples;
  return out;
}

}  // namespace tonvel_render::file
