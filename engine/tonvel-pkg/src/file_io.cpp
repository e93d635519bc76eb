#include "file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "tonvel_ir/util/utf8.hpp"
#include "tonvel_pkg/sha256.hpp"

namespace tonvel_pkg::io {
namespace {

constexpr std::size_t kChunkBytes = 1 << 16;

IoError system_error(int code) { return IoError{code, std::strerror(code)}; }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&&) = delete;
  int get() const { return fd_; }
  // Closes now, for callers that must see the close fail.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Opens a regular file for reading. O_NONBLOCK keeps open() itself from
// waiting on a named pipe; fstat then refuses anything not regular.
std::expected<Fd, IoError> open_regular(const std::filesystem::path& path, Links links) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
  Fd fd(::open(path.c_str(), flags));
  if (fd.get() < 0) return std::unexpected(system_error(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(system_error(errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected(system_error(EISDIR));
  if (!S_ISREG(st.st_mode)) return std::unexpected(IoError{EINVAL, "not a regular file"});
  return fd;
}

// Reads up to `room` bytes into `chunk`; 0 at the end, -1 on failure.
ssize_t read_some(int fd, char* chunk, std::size_t room) {
  for (;;) {
    const ssize_t n = ::read(fd, chunk, room);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

std::expected<std::string, IoError> read_file(const std::filesystem::path& path, std::size_t max_bytes,
                                              Links links) {
  std::expected<Fd, IoError> fd = open_regular(path, links);
  if (!fd) return std::unexpected(std::move(fd.error()));
  // Read straight into the result, sized from the file's length (one byte
  // more, to see the end without growing); a file that grows meanwhile is
  // still read whole, up to the bound.
  const std::size_t room = max_bytes < SIZE_MAX ? max_bytes + 1 : max_bytes;
  struct stat st {};
  const std::size_t expected_size = ::fstat(fd->get(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::string bytes(std::min(expected_size, room - 1) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > max_bytes) return std::unexpected(system_error(EFBIG));
      bytes.resize(std::min(std::max(2 * used, kChunkBytes), room));
    }
    const ssize_t n = read_some(fd->get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) return std::unexpected(system_error(errno));
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > max_bytes) return std::unexpected(system_error(EFBIG));
  bytes.resize(used);
  return bytes;
}

std::optional<std::string> sha256_of_file(const std::filesystem::path& path) {
  std::expected<Fd, IoError> fd = open_regular(path, Links::Refuse);
  if (!fd) return std::nullopt;
  sha256::Sha256 digest;
  std::string chunk(kChunkBytes, '\0');
  for (;;) {
    const ssize_t n = read_some(fd->get(), chunk.data(), chunk.size());
    if (n < 0) return std::nullopt;
    if (n == 0) return digest.finish_hex();
    digest.update(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
  }
}

std::expected<void, std::string> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) return std::unexpected(std::string(std::strerror(errno)));
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(std::string(std::strerror(errno)));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (fd.close() != 0) return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

std::expected<std::vector<std::filesystem::path>, std::string> list_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::unexpected(ec.message());
  std::vector<std::filesystem::path> entries;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    entries.push_back(it->path());
  }
  return entries;
}

std::string path_text(const std::filesystem::path& path) {
  return tonvel_ir::util::replace_invalid_utf8(path.native());
}

}  // namespace tonvel_pkg::io
