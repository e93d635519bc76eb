#include "tonvel_base/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace tonvel_base {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 16;

std::unexpected<ReadFailure> failed(ReadStep step, int error) { return std::unexpected(ReadFailure{step, error}); }

}  // namespace

std::expected<RegularFile, ReadFailure> RegularFile::open(const std::filesystem::path& path, Links links) {
  // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a
  // writer. Regular files ignore the flag.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return failed(ReadStep::Open, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return failed(ReadStep::Status, error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return failed(ReadStep::NotRegular, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  return RegularFile(fd, static_cast<std::size_t>(st.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

ssize_t RegularFile::read_some(char* into, std::size_t room) const {
  for (;;) {
    const ssize_t n = ::read(fd_, into, room);
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t RegularFile::read_at(char* into, std::size_t room, std::uint64_t offset) const {
  for (;;) {
    const ssize_t n = ::pread(fd_, into, room, static_cast<off_t>(offset));
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::expected<std::string, ReadFailure> read_whole_file(const std::filesystem::path& path, std::size_t max_bytes,
                                                        Links links) {
  std::expected<RegularFile, ReadFailure> file = RegularFile::open(path, links);
  if (!file) return std::unexpected(file.error());
  if (file->size() > max_bytes) return failed(ReadStep::TooLarge, EFBIG);
  // Read straight into the result, sized from the file's length plus one
  // byte to see the end without growing; a file that grows meanwhile is
  // still read, up to one byte past the bound.
  const std::size_t room = max_bytes < SIZE_MAX ? max_bytes + 1 : max_bytes;
  std::string bytes(std::min(file->size(), room - 1) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > max_bytes) return failed(ReadStep::TooLarge, EFBIG);
      bytes.resize(std::min(std::max(2 * used, kChunkBytes), room));
    }
    const ssize_t n = file->read_some(bytes.data() + used, bytes.size() - used);
    if (n < 0) return failed(ReadStep::Read, errno);
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > max_bytes) return failed(ReadStep::TooLarge, EFBIG);
  bytes.resize(used);
  return bytes;
}

}  // namespace tonvel_base
