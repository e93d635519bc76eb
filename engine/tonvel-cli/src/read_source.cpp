#include "tonvel_cli/read_source.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "tonvel_ffi/util/strings.hpp"

namespace tonvel_cli {
namespace {

// Closes the descriptor on every path out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::unexpected<Io> io_error(std::string_view path, int error) {
  return std::unexpected(Io{fmt::format("{}: {}", path, std::generic_category().message(error))});
}

}  // namespace

std::expected<std::string, Failure> read_limited(std::string_view path, std::uintmax_t limit,
                                                std::string_view too_large) {
  const std::string p(path);
  struct stat info {};
  if (::stat(p.c_str(), &info) != 0) return io_error(path, errno);
  auto refuse = [&] { return std::unexpected(Io{fmt::format("{}: {}", path, too_large)}); };
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return refuse();
  FileDescriptor file{::open(p.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return io_error(path, errno);
  // Read up to one byte past the limit, so a file that grew (or a special
  // file whose size says nothing) is still held to it.
  std::string text;
  char buffer[65536];
  while (text.size() <= limit) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error(path, errno);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  if (text.size() > limit) return refuse();
  return text;
}

std::expected<std::string, Failure> read_source(std::string_view path) {
  auto text = read_limited(path, kMaxSourceBytes, "larger than 4 MiB");
  if (!text) return text;
  if (!tonvel_ffi::util::valid_utf8(*text)) {
    return std::unexpected(Io{fmt::format("{}: the file is not valid UTF-8 text", path)});
  }
  return text;
}

}  // namespace tonvel_cli
