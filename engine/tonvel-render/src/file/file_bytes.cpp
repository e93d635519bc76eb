#include "file/file_bytes.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tonvel_render::file {

std::expected<std::span<const uint8_t>, std::string> DiskBytes::read(uint64_t offset, size_t count,
                                                                     uint8_t* scratch) {
  for (size_t got = 0; got < count;) {
    const ssize_t n = file_.read_at(reinterpret_cast<char*>(scratch) + got, count - got, offset + got);
    if (n <= 0) {
      failure_ = n < 0 ? std::string(std::strerror(errno)) : std::string("the file became shorter while it was read");
      return std::unexpected(*failure_);
    }
    got += static_cast<size_t>(n);
  }
  return std::span<const uint8_t>(scratch, count);
}

std::expected<size_t, std::string> FileByteStream::read(uint8_t* into, size_t size) {
  const size_t n = static_cast<size_t>(std::min<uint64_t>(size, bytes_.size() - at_));
  if (n == 0) return 0;
  auto got = bytes_.read(at_, n, into);
  if (!got) return std::unexpected(got.error());
  if (got->data() != into) std::memcpy(into, got->data(), n);
  at_ += n;
  return n;
}

}  // namespace tonvel_render::file
