/*
 * Two paths meet in this code: decoding, where `decode_audio` wraps a memory span and
 * `read_audio_file` wraps an opened regular file, both feeding `decode_file`, which sniffs the
 * first bytes and hands off to the WAV, AIFF or FLAC reader. On the encoding side, `encode_audio`
 * validates channels and rate and then picks the container's encoder. `write_audio_file` does not
 * encode a whole buffer; it streams the audio through a `FileWriter`. `write_atomic` checks the
 * destination and then maps the base library's atomic-write failures into messages through
 * `write_failure`.
 */
#include "tonvel_render/file.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "file/aiff.hpp"
#include "file/bytes.hpp"
#include "file/file_bytes.hpp"
#include "file/flac_file.hpp"
#include "file/pcm.hpp"
#include "file/wav.hpp"
#include "file/write_errors.hpp"
#include "flac/encoder.hpp"
#include "tonvel_base/atomic_file.hpp"
#include "tonvel_base/read_file.hpp"
#include "tonvel_render/file_writer.hpp"

namespace tonvel_render::file {
namespace {

// Channel count first, then equal lengths.
[[nodiscard]] std::expected<void, std::string> check_channels(const AudioData& audio) {
  // The count is checked before the length loop, so a bad count is reported rather than a length
  // mismatch; `front()` is only reached inside the loop, never on an empty vector.
  if (auto ok = check_channel_count(audio.channels.size()); !ok) return ok;
  for (const std::vector<float>& channel : audio.channels) {
    if (channel.size() != audio.channels.front().size()) {
      return std::unexpected(std::string("channels have different lengths"));
    }
  }
  return {};
}

// The container is recognised by the first bytes.
[[nodiscard]] std::expected<DecodedFile, std::string> decode_file(FileBytes& bytes, const ReadLimits& limits) {
  // The size limit is tested before any byte is read, so an oversized buffer fails without being
  // sniffed.
  if (bytes.size() > limits.max_bytes) {
    return std::unexpected(
        fmt::format("file is {} bytes, more than the limit of {}", bytes.size(), limits.max_bytes));
  }
  std::array<uint8_t, 12> scratch{};
  // `n` is the smaller of the size and 12: a 5-byte input reads 5 bytes, so only the 4-byte tags
  // can match, and each test checks `n` first so `tag_is` never looks past what was read.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(bytes.size(), scratch.size()));
  auto head = bytes.read(0, n, scratch.data());
  if (!head) return std::unexpected(head.error());
  const uint8_t* b = head->data();
  // AIFF and AIFF-C both start with FORM and differ only at byte 8.
  if (n >= 12 && tag_is(b, "FORM") && (tag_is(b + 8, "AIFF") || tag_is(b + 8, "AIFC"))) {
    return read_aiff(bytes, limits);
  }
  if (n >= 12 && tag_is(b, "RIFF") && tag_is(b + 8, "WAVE")) return read_wav(bytes, limits);
  // RF64 gets its own message instead of the generic one below.
  if (n >= 4 && tag_is(b, "RF64")) return std::unexpected(std::string("RF64 files are not supported"));
  if (n >= 4 && tag_is(b, "fLaC")) return read_flac(bytes, limits);
  return std::unexpected(std::string("unrecognised audio file (expected WAV, AIFF or FLAC)"));
}

[[nodiscard]] std::expected<Encoded, std::string> encode_flac(const AudioData& audio, const EncodeOptions& options) {
  // The sample format becomes a FLAC bit depth first; its error is returned before any quantising.
  const auto flac_bits = flac_sample_bits(options.sample_format);
  if (!flac_bits) return std::unexpected(flac_bits.error());
  const uint32_t bits = *flac_bits;
  // The clip and non-finite counts gathered while quantising are copied into the result below.
  Quantised q = to_pcm(audio, bits, options.dither, options.seed);
  auto bytes = flac::encode(q.channels, audio.sample_rate, bits);
  if (!bytes) return std::unexpected(bytes.error());
  Encoded out;
  out.bytes = std::move(*bytes);
  out.frames = audio.frames();
  out.clipped_samples = q.clipped_samples;
  out.nonfinite_samples = q.nonfinite_samples;
  return out;
}

std::string errno_text(int err) { return std::strerror(err); }

}  // namespace

// `symlink_status` makes a dangling symbolic link count as existing; any error from the query
// counts as absent.
bool path_exists(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  return !ec && status.type() != std::filesystem::file_type::not_found;
}

// Without overwrite any existing entry fails; with overwrite only a directory itself, not a link
// to one, is refused.
std::expected<void, std::string> check_destination(const std::filesystem::path& path, bool overwrite) {
  if (!path_exists(path)) return {};
  const std::string shown = path.string();
  if (!overwrite) {
    return std::unexpected(
        fmt::format("{} already exists (pass the overwrite option to replace it)", shown));
  }
  std::error_code ec;
  // If this query fails, the status is not a directory and the check passes.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
    return std::unexpected(fmt::format("{} is a directory", shown));
  }
  return {};
}

std::string write_failure(const std::filesystem::path& path, const tonvel_base::AtomicWriteError& error) {
  const std::string shown = path.string();
  // Exists and NoFileName get their own text; Write and Replace fall through to the generic
  // message with the base error's reason.
  switch (error.failure) {
    case tonvel_base::AtomicWriteFailure::NoFileName:
      return fmt::format("{} has no file name", shown);
    case tonvel_base::AtomicWriteFailure::Exists:
      // The destination appeared while the file was being written.
      return fmt::format("cannot write {}: {}", shown, errno_text(EEXIST));
    case tonvel_base::AtomicWriteFailure::Write:
    case tonvel_base::AtomicWriteFailure::Replace:
      break;
  }
  return fmt::format("cannot write {}: {}", shown, error.reason);
}

std::optional<FileFormat> from_extension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // The last dot wins: "take.final.WAV" gives "WAV", lowercased to "wav"; a name ending in a dot
  // gives an empty extension and no format.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string ext = name.substr(dot + 1);
  if (ext.empty()) return std::nullopt;
  for (char& ch : ext) {
    // Lowercasing is ASCII only and does not depend on the locale.
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  if (ext == "wav" || ext == "wave") return FileFormat::Wav;
  if (ext == "aif" || ext == "aiff" || ext == "aifc") return FileFormat::Aiff;
  if (ext == "flac") return FileFormat::Flac;
  return std::nullopt;
}

std::expected<DecodedFile, std::string> decode_audio(std::span<const uint8_t> bytes,
                                                     const ReadLimits& limits) {
  MemoryBytes memory(bytes);
  return decode_file(memory, limits);
}

std::expected<DecodedFile, std::string> read_audio_file(const std::filesystem::path& path,
                                                        const ReadLimits& limits) {
  const std::string shown = path.string();
  std::error_code ec;
  // `status` follows links, so a link to a regular file is accepted.
  const auto status = std::filesystem::status(path, ec);
  if (ec) return std::unexpected(fmt::format("cannot read {}: {}", shown, ec.message()));
  if (status.type() != std::filesystem::file_type::regular) {
    return std::unexpected(fmt::format("{} is not a regular file", shown));
  }
  // This first size check avoids opening an oversized file at all.
  const uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return std::unexpected(fmt::format("cannot read {}: {}", shown, ec.message()));
  if (size > limits.max_bytes) {
    return std::unexpected(
        fmt::format("{} is {} bytes, more than the limit of {}", shown, size, limits.max_bytes));
  }
  // The file is read from disk a piece at a time, straight into the
  // samples, at the length it has once open: a file that grew past the
  // limit after it was measured is still held to it.
  auto file = tonvel_base::RegularFile::open(path);
  if (!file) return std::unexpected(fmt::format("cannot read {}: {}", shown, errno_text(file.error().error)));
  if (file->size() > limits.max_bytes) {
    return std::unexpected(fmt::format("{} is more than the limit of {} bytes", shown, limits.max_bytes));
  }
  DiskBytes disk(*file);
  auto decoded = decode_file(disk, limits);
  if (!decoded) {
    // When a disk read failed, its message replaces the decoder's, which only saw that bytes were
    // missing.
    if (disk.failure()) return std::unexpected(fmt::format("cannot read {}: {}", shown, *disk.failure()));
    return std::unexpected(fmt::format("{}: {}", shown, decoded.error()));
  }
  return decoded;
}

std::expected<Encoded, std::string> encode_audio(const AudioData& audio, const EncodeOptions& options) {
  // Channels, then rate, are checked before the format is chosen, so invalid audio fails the same
  // way for every container.
  if (auto ok = check_channels(audio); !ok) return std::unexpected(ok.error());
  if (auto ok = check_rate(audio.sample_rate); !ok) return std::unexpected(ok.error());
  switch (options.format) {
    case FileFormat::Wav: return encode_wav(audio, options);
    case FileFormat::Aiff: return encode_aiff(audio, options);
    case FileFormat::Flac: return encode_flac(audio, options);
  }
  // Reached only for a value outside the enum's three formats.
  return std::unexpected(std::string("unknown audio file format"));
}

std::expected<void, std::string> write_atomic(const std::filesystem::path& path,
                                              std::span<const uint8_t> bytes, bool overwrite) {
  // Passing `overwrite` on to the base writer also catches a path that appears during the write,
  // reported through the Exists case.
  if (auto ok = check_destination(path, overwrite); !ok) return ok;
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto written = tonvel_base::write_atomic(path, data, overwrite);
  if (!written) return std::unexpected(write_failure(path, written.error()));
  return {};
}

std::expected<WriteReport, std::string> write_audio_file(const std::filesystem::path& path,
                                                         const AudioData& audio,
                                                         const EncodeOptions& options) {
  // Existence is tested before the channels so an existing path fails before any work; `create`
  // checks it again.
  if (!options.overwrite && path_exists(path)) {
    return std::unexpected(
        fmt::format("{} already exists (pass the overwrite option to replace it)", path.string()));
  }
  if (auto ok = check_channels(audio); !ok) return std::unexpected(ok.error());
  // Passing the known frame count lets `create` test the container's length limit before anything
  // is written; all frames then go in one `write` call.
  auto writer = FileWriter::create(path, static_cast<uint32_t>(audio.channels.size()),
                                   audio.sample_rate, options, audio.frames());
  if (!writer) return std::unexpected(std::move(writer.error()));
  std::vector<const float*> channels;
  for (const std::vector<float>& channel : audio.channels) channels.push_back(channel.data());
  // A failed write leaves the writer spent and its temporary file removed, so the error is simply
  // returned.
  if (auto ok = writer->write(channels, audio.frames()); !ok) return std::unexpected(ok.error());
  return writer->finish();
}

}  // namespace tonvel_render::file
