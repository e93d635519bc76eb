/*
 * Streams audio into a WAV, AIFF or FLAC file through an atomic file. create checks the
 * destination, channel count, rate and sample format, then stages a placeholder in pending: the
 * container header for the announced frame count, or zeroed FLAC stream-header bytes. write cuts
 * its input into slices of up to 4096 frames. write_slice quantises and codes each slice into
 * pending and flushes at 1 MiB. finish codes the tail, flushes, overwrites the placeholder at
 * offset 0 with the final header and commits. A failed write drops the state, and from then on
 * every call reports failure.
 */
#include "tonvel_render/file_writer.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "file/aiff.hpp"
#include "file/pcm.hpp"
#include "file/wav.hpp"
#include "file/write_errors.hpp"
#include "flac/encoder.hpp"
#include "flac/stream_info.hpp"
#include "tonvel_base/atomic_file.hpp"

namespace tonvel_render::file {
namespace {

// Frames quantised and coded at a time: one FLAC block, so the writer's
// own buffers stay small whatever a caller hands it at once.
constexpr uint64_t kSliceFrames = 4096;
// Coded bytes collect up to this much before they go to the file.
constexpr size_t kFlushBytes = size_t{1} << 20;

std::string_view as_text(const std::vector<uint8_t>& bytes) {
  // A view over the same bytes, not a copy, for the atomic file's text interface.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

struct FileWriter::State {
  std::filesystem::path path;
  EncodeOptions options;
  uint32_t channels = 0;
  uint32_t sample_rate = 0;
  SampleEncoder samples;
  std::optional<flac::StreamEncoder> flac;
  tonvel_base::AtomicFile file;
  std::vector<uint8_t> pending;
  // Each channel's slice lies at c × n, so the encoder gets one contiguous run per channel.
  std::vector<int32_t> integers;  // one slice per channel, for FLAC
  uint64_t frames = 0;
  // Bytes of interleaved WAV or AIFF samples. Only its parity is used, to add the closing pad
  // byte.
  uint64_t data_bytes = 0;

  State(const std::filesystem::path& p, const EncodeOptions& o, uint32_t c, uint32_t rate,
        std::optional<flac::StreamEncoder> f, tonvel_base::AtomicFile a)
      : path(p),
        options(o),
        channels(c),
        sample_rate(rate),
        samples(c, o.sample_format, o.dither, o.seed),
        flac(std::move(f)),
        file(std::move(a)) {}

  // The WAV or AIFF header for `count` frames, or why that many do not fit.
  [[nodiscard]] std::expected<std::vector<uint8_t>, std::string> header(uint64_t count) const {
    if (options.format == FileFormat::Wav) {
      return wav_header(channels, sample_rate, options.sample_format, count);
    }
    return aiff_header(channels, sample_rate, options.sample_format, count);
  }

  [[nodiscard]] std::expected<void, std::string> flush() {
    if (pending.empty()) return {};
    // pending is cleared only after a successful write, so a failure leaves it intact.
    if (auto ok = file.write(as_text(pending)); !ok) return std::unexpected(write_failure(path, ok.error()));
    pending.clear();
    return {};
  }

  [[nodiscard]] std::expected<void, std::string> write_slice(std::span<const float* const> in, uint64_t n) {
    if (flac) {
      integers.resize(n * channels);
      std::array<const int32_t*, 2> starts{};
      for (uint32_t c = 0; c < channels; ++c) {
        // Each channel is quantised into its own run of n integers.
        samples.quantise(c, {in[c], n}, integers.data() + c * n);
        starts[c] = integers.data() + c * n;
      }
      // The encoder appends its coded frames to pending.
      if (auto ok = flac->push(std::span(starts.data(), channels), n, pending); !ok) return ok;
    } else {
      // The length limit of the container is checked before any byte past
      // it is written.
      if (auto ok = header(frames + n); !ok) return std::unexpected(ok.error());
      // For example, 4096 frames of 24-bit stereo take 4096 × 2 × 3 = 24576 bytes.
      const size_t bytes = n * channels * sample_bytes(options.sample_format);
      const size_t at = pending.size();
      pending.resize(at + bytes);
      samples.interleave(in, n, options.format == FileFormat::Aiff, pending.data() + at);
      data_bytes += bytes;
    }
    frames += n;
    // Flushing at 1 MiB keeps the buffer near that size plus one slice's bytes.
    if (pending.size() >= kFlushBytes) return flush();
    return {};
  }
};

// Defined here, where State is a complete type, as the unique_ptr member's destructor and move
// assignment need.
FileWriter::FileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileWriter::FileWriter(FileWriter&&) noexcept = default;
FileWriter& FileWriter::operator=(FileWriter&&) noexcept = default;
FileWriter::~FileWriter() = default;

std::expected<FileWriter, std::string> FileWriter::create(const std::filesystem::path& path,
                                                          uint32_t channels, uint32_t sample_rate,
                                                          const EncodeOptions& options,
                                                          std::optional<uint64_t> frames,
                                                          ExistingPath existing) {
  // With any other policy, neither existence check here runs, and the atomic file is told not to
  // check either.
  const bool check_existing = existing == ExistingPath::RefuseAtCreate;
  if (check_existing && !options.overwrite && path_exists(path)) {
    return std::unexpected(
        fmt::format("{} already exists (pass the overwrite option to replace it)", path.string()));
  }
  if (auto ok = check_channel_count(channels); !ok) return std::unexpected(ok.error());
  if (auto ok = check_rate(sample_rate); !ok) return std::unexpected(ok.error());
  std::optional<flac::StreamEncoder> flac;
  std::vector<uint8_t> placeholder;
  if (options.format == FileFormat::Flac) {
    const auto bits = flac_sample_bits(options.sample_format);
    if (!bits) return std::unexpected(bits.error());
    auto encoder = flac::StreamEncoder::open(channels, sample_rate, *bits);
    if (!encoder) return std::unexpected(std::move(encoder.error()));
    flac.emplace(std::move(*encoder));
    // Zeroed bytes reserve room for the stream header, which finish writes at offset 0.
    placeholder.resize(flac::kStreamHeaderBytes);
  } else {
    auto header = options.format == FileFormat::Wav
                      ? wav_header(channels, sample_rate, options.sample_format, frames.value_or(0))
                      : aiff_header(channels, sample_rate, options.sample_format, frames.value_or(0));
    if (!header) return std::unexpected(std::move(header.error()));
    placeholder = std::move(*header);
  }
  if (check_existing) {
    if (auto ok = check_destination(path, options.overwrite); !ok) return std::unexpected(ok.error());
  }
  auto file = tonvel_base::AtomicFile::create(path, options.overwrite, std::nullopt,
                                                  check_existing);
  if (!file) return std::unexpected(write_failure(path, file.error()));
  auto state = std::make_unique<State>(path, options, channels, sample_rate, std::move(flac),
                                       std::move(*file));
  // The placeholder becomes the first bytes of pending, so the first flush writes it at offset 0.
  state->pending = std::move(placeholder);
  return FileWriter(std::move(state));
}

std::expected<void, std::string> FileWriter::write(std::span<const float* const> channels,
                                                   uint64_t frames) {
  if (!state_) return std::unexpected(std::string("the file writer has already failed"));
  std::array<const float*, 8> slice{};
  for (uint64_t done = 0; done < frames;) {
    // For example, 10000 frames go as 4096, 4096 and 1808.
    const uint64_t n = std::min(kSliceFrames, frames - done);
    // Each channel pointer is advanced by the frames already written.
    for (uint32_t c = 0; c < state_->channels; ++c) slice[c] = channels[c] + done;
    if (auto ok = state_->write_slice(std::span(slice.data(), state_->channels), n); !ok) {
      // Dropping the state makes every later write or finish fail, so no partial slice is followed
      // by more data.
      state_.reset();
      return ok;
    }
    done += n;
  }
  return {};
}

std::expected<WriteReport, std::string> FileWriter::finish() {
  if (!state_) return std::unexpected(std::string("the file writer has already failed"));
  // The state is moved out, so the writer is spent after finish whether or not it succeeds.
  std::unique_ptr<State> state = std::move(state_);
  std::vector<uint8_t> header;
  if (state->flac) {
    // The encoder codes its last block into pending and returns the stream header bytes.
    const auto info = state->flac->finish(state->pending);
    header.assign(info.begin(), info.end());
  } else {
    // A pad byte for odd-length sample data. It is counted neither in frames nor in the data size.
    if (state->data_bytes % 2 != 0) state->pending.push_back(0);
    auto made = state->header(state->frames);
    if (!made) return std::unexpected(std::move(made.error()));
    header = std::move(*made);
  }
  // Everything still buffered goes to the file before the header overwrites the start.
  if (auto ok = state->flush(); !ok) return std::unexpected(ok.error());
  if (auto ok = state->file.write_at(0, as_text(header)); !ok) {
    return std::unexpected(write_failure(state->path, ok.error()));
  }
  WriteReport report;
  // Taken after every byte is written, so the size includes header, samples and padding.
  report.bytes = state->file.size();
  report.frames = state->frames;
  report.clipped_samples = state->samples.clipped_samples();
  report.nonfinite_samples = state->samples.nonfinite_samples();
  // Commit comes last, so a failed step before it never publishes the file at path.
  if (auto ok = state->file.commit(); !ok) return std::unexpected(write_failure(state->path, ok.error()));
  return report;
}

// Reports 0 once the state is gone, whether after a failure or after finish.
uint64_t FileWriter::frames() const { return state_ ? state_->frames : 0; }

}  // namespace tonvel_render::file
