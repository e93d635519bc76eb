/*
 * Wraps the shared bounded reader and regular-file opener from tonvel_base with the package
 * manager's error shapes. It also adds direct POSIX creation of new files, folder listing, and
 * path-to-text conversion. write_new_file owns its descriptor through the local Fd guard: every
 * early return closes it in the destructor, and the success path closes it explicitly so a failing
 * close is seen. Errors become IoError values or plain system text from strerror.
 */
#include "file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "tonvel_base/read_file.hpp"
#include "tonvel_base/sha256.hpp"
#include "tonvel_base/utf8.hpp"

namespace tonvel_pkg::io {
namespace {

// Hashing reads 65536 bytes at a time, so a large file never has to be held in memory whole.
constexpr std::size_t kChunkBytes = 1 << 16;

IoError system_error(int code) { return IoError{code, std::strerror(code)}; }

// Owns one descriptor. A move leaves the source at -1 so only one owner closes it, and copying or
// assigning is refused so no descriptor is closed twice.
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
    // Cleared even when close fails, so the destructor never closes the same number again.
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

}  // namespace

std::expected<std::string, IoError> read_file(const std::filesystem::path& path, std::size_t max_bytes,
                                              Links links) {
  std::expected<std::string, tonvel_base::ReadFailure> bytes =
      tonvel_base::read_whole_file(path, max_bytes, links);
  if (bytes) return std::move(*bytes);
  const tonvel_base::ReadFailure& failure = bytes.error();
  // A NotRegular failure with EISDIR keeps the system's directory text. Any other non-regular
  // kind, such as a pipe or a device, becomes EINVAL "not a regular file".
  if (failure.step == tonvel_base::ReadStep::NotRegular && failure.error != EISDIR) {
    return std::unexpected(IoError{EINVAL, "not a regular file"});
  }
  return std::unexpected(system_error(failure.error));
}

std::optional<std::string> sha256_of_file(const std::filesystem::path& path) {
  std::expected<tonvel_base::RegularFile, tonvel_base::ReadFailure> file =
      tonvel_base::RegularFile::open(path, Links::Refuse);
  if (!file) return std::nullopt;
  tonvel_base::sha256::Sha256 digest;
  std::string chunk(kChunkBytes, '\0');
  for (;;) {
    const ssize_t n = file->read_some(chunk.data(), chunk.size());
    // A failed read ends the hash with nothing, so a partly read file never yields a digest.
    if (n < 0) return std::nullopt;
    // Zero bytes means end of file; an empty file gives the digest of no input.
    if (n == 0) return digest.finish_hex();
    digest.update(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
  }
}

std::expected<void, std::string> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  // O_EXCL refuses any existing path and O_NOFOLLOW a link in its place, so this only ever creates
  // a new file. The 0666 mode is narrowed by the umask.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) return std::unexpected(std::string(std::strerror(errno)));
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    // An interrupted write is retried. A short positive count drops the written prefix and the
    // loop writes the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(std::string(std::strerror(errno)));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // Closing here lets an error that close reports reach the caller. On the early returns above,
  // the destructor closes without reporting.
  if (fd.close() != 0) return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

std::expected<std::vector<std::filesystem::path>, std::string> list_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::unexpected(ec.message());
  std::vector<std::filesystem::path> entries;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    // A failed step ends the listing but keeps the entries already gathered, and no error is
    // returned.
    if (ec) break;
    entries.push_back(it->path());
  }
  return entries;
}

std::string path_text(const std::filesystem::path& path) {
  return tonvel_base::replace_invalid_utf8(path.native());
}

}  // namespace tonvel_pkg::io
