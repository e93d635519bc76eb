#pragma once
// The bytes of an audio file as its reader sees them: a length, and reads
// at offsets, from a buffer already in memory (decode_audio) or from the
// file on disk (read_audio_file). A reader takes the few bytes of each
// header it walks and then the samples a piece at a time, so a file read
// from disk is never held whole beside its decoded samples.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flac/decoder.hpp"
#include "tonvel_base/read_file.hpp"

namespace tonvel_render::file {

class FileBytes {
 public:
  virtual ~FileBytes() = default;

  uint64_t size() const { return size_; }

  // `count` bytes from `offset` (the caller keeps offset + count within
  // size()): a view of the bytes in memory, or `scratch`, which has room
  // for `count`, filled from disk. A failed read ends the reader with its
  // message.
  [[nodiscard]] virtual std::expected<std::span<const uint8_t>, std::string> read(uint64_t offset, size_t count,
                                                                                  uint8_t* scratch) = 0;

 protected:
  explicit FileBytes(uint64_t size) : size_(size) {}

 private:
  uint64_t size_;
};

class MemoryBytes final : public FileBytes {
 public:
  explicit MemoryBytes(std::span<const uint8_t> bytes) : FileBytes(bytes.size()), bytes_(bytes) {}

  [[nodiscard]] std::expected<std::span<const uint8_t>, std::string> read(uint64_t offset, size_t count,
                                                                          uint8_t*) override {
    return bytes_.subspan(static_cast<size_t>(offset), count);
  }

 private:
  std::span<const uint8_t> bytes_;
};

// An open file, taken to be as long as it was when opened: what it grows
// by meanwhile is never read, and a file that shrinks fails the read.
// Small reads (chunk headers and their fields) are served from a window of
// the file read ahead, so that walking the chunks of a file costs a system
// call per window, however many chunks it has; a small read's view lasts
// until the next read.
class DiskBytes final : public FileBytes {
 public:
  explicit DiskBytes(const tonvel_base::RegularFile& file) : FileBytes(file.size()), file_(file) {}

  [[nodiscard]] std::expected<std::span<const uint8_t>, std::string> read(uint64_t offset, size_t count,
                                                                          uint8_t* scratch) override;

  // The system's reason for the first read that failed, if one did: the
  // reader's own message then stands for it.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  // Reads of at most this many bytes go through the window.
  static constexpr size_t kSmallRead = 64;
  static constexpr size_t kWindowBytes = size_t{64} << 10;

  // Up to `wanted` bytes from `offset` into `into`, failing with fewer
  // than `needed`: how many were read.
  [[nodiscard]] std::expected<size_t, std::string> read_into(uint64_t offset, size_t wanted, size_t needed,
                                                             uint8_t* into);

  const tonvel_base::RegularFile& file_;
  std::optional<std::string> failure_;
  std::vector<uint8_t> window_;
  uint64_t window_at_ = 0;
  size_t window_size_ = 0;
};

// The bytes from `offset` to the end as a stream, for the FLAC decoder.
class FileByteStream final : public flac::ByteSource {
 public:
  FileByteStream(FileBytes& bytes, uint64_t offset) : bytes_(bytes), at_(offset) {}

  [[nodiscard]] std::expected<size_t, std::string> read(uint8_t* into, size_t size) override;

 private:
  FileBytes& bytes_;
  uint64_t at_;
};

}  // namespace tonvel_render::file
