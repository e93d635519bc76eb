/*
 * Serves reads of an open file in two ways: reads of at most kSmallRead bytes come from a
 * read-ahead window, and larger ones go straight into the caller's scratch buffer. A failed system
 * read stores its message in failure_ and returns it. FileByteStream turns any FileBytes into a
 * forward stream for the FLAC decoder by advancing its own offset after each read.
 */
#include "file/file_bytes.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tonvel_render::file {

std::expected<size_t, std::string> DiskBytes::read_into(uint64_t offset, size_t wanted, size_t needed,
                                                        uint8_t* into) {
  size_t got = 0;
  while (got < wanted) {
    // read_at may return fewer bytes than asked, so the loop keeps reading from the advanced
    // offset until it has `wanted` bytes or a read returns 0 at the end of the file.
    const ssize_t n = file_.read_at(reinterpret_cast<char*>(into) + got, wanted - got, offset + got);
    if (n < 0) {
      failure_ = std::string(std::strerror(errno));
      return std::unexpected(*failure_);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  // For a window, `wanted` can exceed `needed`: a window that wants 65536 bytes but needs 12 is
  // just shorter when the file ends early. Only coming up short of `needed` is an error.
  if (got < needed) {
    failure_ = std::string("the file became shorter while it was read");
    return std::unexpected(*failure_);
  }
  return got;
}

std::expected<std::span<const uint8_t>, std::string> DiskBytes::read(uint64_t offset, size_t count,
                                                                     uint8_t* scratch) {
  if (count > kSmallRead) {
    if (auto got = read_into(offset, count, count, scratch); !got) return std::unexpected(got.error());
    return std::span<const uint8_t>(scratch, count);
  }
  // The window is refilled from `offset` whenever the request is not wholly inside it. With a
  // window at 0 holding 65536 bytes, a read of 8 bytes at 65532 restarts the window at 65532.
  // window_size_ is reset first, so a failed refill leaves an empty window rather than a stale
  // one.
  if (offset < window_at_ || offset + count > window_at_ + window_size_) {
    window_.resize(kWindowBytes);
    window_at_ = offset;
    window_size_ = 0;
    const auto ahead = static_cast<size_t>(std::min<uint64_t>(kWindowBytes, size() - offset));
    auto got = read_into(offset, ahead, count, window_.data());
    if (!got) return std::unexpected(got.error());
    window_size_ = *got;
  }
  return std::span<const uint8_t>(window_.data() + (offset - window_at_), count);
}

std::expected<size_t, std::string> FileByteStream::read(uint8_t* into, size_t size) {
  // The count is clamped to what is left of the file, so a return of 0 tells the decoder the
  // stream has ended.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(size, bytes_.size() - at_));
  if (n == 0) return 0;
  auto got = bytes_.read(at_, n, into);
  if (!got) return std::unexpected(got.error());
  // A small DiskBytes read, or any MemoryBytes read, returns a view somewhere other than `into`,
  // so its bytes are copied over.
  if (got->data() != into) std::memcpy(into, got->data(), n);
  at_ += n;
  return n;
}

}  // namespace tonvel_render::file
