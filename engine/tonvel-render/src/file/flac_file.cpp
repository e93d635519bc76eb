/*
 * Decodes a FLAC file by giving the whole file, as a byte stream from offset 0, to the FLAC stream
 * decoder. The decoder calls a sink that converts each decoded block of integers to floats and
 * appends them to per-channel vectors. The sink sizes its channels in format(), so it relies on
 * format() being called before any block(). read_flac checks the channel count only after decoding
 * succeeds, then moves the channels out of the sink into the result.
 */
#include "file/flac_file.hpp"

#include <fmt/format.h>

#include "file/file_bytes.hpp"
#include "file/unpack.hpp"
#include "flac/decoder.hpp"
#include "large_buffer.hpp"

namespace tonvel_render::file {
namespace {

// The decoded blocks of a FLAC stream, as floats at the ends of their
// channels. A stream of more channels than the limit is still decoded to
// the end, keeping nothing, so that its own faults are reported first, as
// for any stream.
class FloatChannels final : public flac::BlockSink {
 public:
  FloatChannels(uint64_t max_channels, uint64_t stream_bytes)
      : max_channels_(max_channels), stream_bytes_(stream_bytes), level_(tonvel_dsp::core::best_simd_level()) {}

  [[nodiscard]] std::expected<void, std::string> format(const flac::StreamFormat& format) override {
    count_ = format.channels;
    bits_ = format.bits_per_sample;
    rate_ = format.sample_rate;
    // Over the limit, channels_ stays empty, so block() keeps nothing, but count_ is still
    // recorded for read_flac's error message.
    if (count_ > max_channels_) return {};
    channels_.resize(count_);
    ahead_.resize(count_);
    // Capacity is reserved from the decoder's estimate based on the stream's byte size, so the
    // appends in block() seldom need to reallocate a large vector.
    const uint64_t reserve = flac::frames_to_reserve(format, stream_bytes_);
    for (std::vector<float>& channel : channels_) reserve_large(channel, reserve);
    return {};
  }

  [[nodiscard]] std::expected<void, std::string> block(std::span<const int32_t* const> channels,
                                                       uint32_t frames) override {
    if (channels_.empty()) return {};
    // floats_ is scratch shared by all channels and grows to the largest block seen, so it is
    // reallocated only when a larger block arrives.
    if (floats_.size() < frames) floats_.resize(frames);
    for (size_t c = 0; c < channels.size(); ++c) {
      unpack_integers(channels[c], frames, bits_, floats_.data(), level_);
      ahead_[c].keep_ahead(channels_[c]);
      channels_[c].insert(channels_[c].end(), floats_.begin(), floats_.begin() + frames);
    }
    return {};
  }

  uint32_t count() const { return count_; }
  uint32_t bits() const { return bits_; }
  uint32_t rate() const { return rate_; }
  std::vector<std::vector<float>> take() { return std::move(channels_); }

 private:
  uint64_t max_channels_;
  uint64_t stream_bytes_;
  tonvel_dsp::core::SimdLevel level_;
  uint32_t count_ = 0;
  uint32_t bits_ = 0;
  uint32_t rate_ = 0;
  std::vector<std::vector<float>> channels_;
  std::vector<PagesAhead> ahead_;
  std::vector<float> floats_;
};

}  // namespace

std::expected<DecodedFile, std::string> read_flac(FileBytes& bytes, const ReadLimits& limits) {
  FileByteStream stream(bytes, 0);
  FloatChannels sink(limits.max_channels, bytes.size());
  auto checked = flac::decode_stream(stream, limits.max_frames, sink);
  if (!checked) return std::unexpected(checked.error());
  // This check comes after decoding, so a stream that is both malformed and too wide reports its
  // decoding error rather than the channel count.
  if (sink.count() > limits.max_channels) {
    return std::unexpected(fmt::format("unsupported channel count {}", sink.count()));
  }
  DecodedFile out;
  out.audio.sample_rate = sink.rate();
  out.audio.channels = sink.take();
  out.bits_per_sample = sink.bits();
  out.format = FileFormat::Flac;
  out.is_float = false;
  return out;
}

}  // namespace tonvel_render::file
