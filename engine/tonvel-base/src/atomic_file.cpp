/*
 * Writes a file so that readers see either the old contents or the complete new ones. create opens
 * a uniquely named temporary beside the target, write and write_at fill it, and commit syncs,
 * closes and renames it onto the target; without overwrite, the move succeeds only when no file is
 * there yet. An open descriptor marks a live temporary. abandon, run by the destructor and after
 * any failed write, closes that descriptor and removes the temporary, so a failure leaves nothing
 * behind. write_atomic chains create, write and commit for one buffer.
 */
#include "tonvel_base/atomic_file.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

namespace tonvel_base {
namespace {

// Copies strerror's text into a string at once, since its buffer may be reused by a later call.
std::string errno_text(int err) { return std::strerror(err); }

// A per-process counter makes temporary names unique between threads; the
// process id makes them unique between processes writing into one folder.
std::atomic<unsigned long> temp_counter{0};

// True for a path such as "dir/", "." or "..", whose last component names no file to write.
bool names_no_file(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.empty() || name == "." || name == "..";
}

bool write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  // Loops because write may store fewer bytes than asked. A call interrupted by a signal is
  // retried; any other error returns false and leaves errno for the caller.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::expected<AtomicFile, AtomicWriteError> AtomicFile::create(const std::filesystem::path& path,
                                                               bool overwrite,
                                                               std::optional<unsigned> mode,
                                                               bool refuse_existing) {
  if (names_no_file(path)) return std::unexpected(AtomicWriteError{AtomicWriteFailure::NoFileName, {}});
  struct stat st {};
  // lstat makes a symbolic link at the path count as existing. This early refusal applies only on
  // request and with overwrite off.
  if (refuse_existing && !overwrite && ::lstat(path.c_str(), &st) == 0) {
    return std::unexpected(AtomicWriteError{AtomicWriteFailure::Exists, {}});
  }

  // A bare name like "out.json" puts the temporary in the current folder. The temporary must share
  // the target's folder so the final rename stays within one file system.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  AtomicFile file;
  file.path_ = path;
  file.overwrite_ = overwrite;
  // Only EEXIST, a leftover file with the same name, leads to another of the 100 tries. O_EXCL
  // with O_NOFOLLOW keeps an existing file or link from being opened. Example: "a/b.txt" in
  // process 42 with counter 7 gives "a/.b.txt.tmp-42-7".
  for (int attempt = 0; attempt < 100; ++attempt) {
    file.temp_ = folder / fmt::format(".{}.tmp-{}-{}", path.filename().string(), ::getpid(),
                                      temp_counter.fetch_add(1, std::memory_order_relaxed));
    file.fd_ = ::open(file.temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file.fd_ >= 0 || errno != EEXIST) break;
  }
  if (file.fd_ < 0) {
    return std::unexpected(AtomicWriteError{AtomicWriteFailure::Write, errno_text(errno)});
  }
  // Only the permission bits of the mode are kept. fchmod on the descriptor sets them regardless
  // of the umask that narrowed open's 0666.
  if (mode && ::fchmod(file.fd_, static_cast<mode_t>(*mode & 07777)) != 0) {
    const int err = errno;
    // errno is saved first, because abandon's close and unlink may change it.
    file.abandon();
    return std::unexpected(AtomicWriteError{AtomicWriteFailure::Write, errno_text(err)});
  }
  return file;
}

// The moved-from object gets descriptor -1, so its destructor neither closes the descriptor nor
// unlinks the temporary now owned here.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1)),
      overwrite_(other.overwrite_),
      size_(other.size_) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    // Any temporary this object still holds is discarded before it takes over the other's.
    abandon();
    path_ = std::move(other.path_);
    temp_ = std::move(other.temp_);
    fd_ = std::exchange(other.fd_, -1);
    overwrite_ = other.overwrite_;
    size_ = other.size_;
  }
  return *this;
}

AtomicFile::~AtomicFile() { abandon(); }

void AtomicFile::abandon() {
  // Does nothing once the descriptor is closed. commit closes it itself, so a committed file is
  // never unlinked here.
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
}

std::expected<void, AtomicWriteError> AtomicFile::write(std::string_view bytes) {
  // Writing after an abandon or a commit reports EBADF. A failed write discards the temporary, so
  // no later commit can publish a partial file.
  if (fd_ < 0 || !write_all(fd_, bytes)) {
    const int err = fd_ < 0 ? EBADF : errno;
    abandon();
    return std::unexpected(AtomicWriteError{AtomicWriteFailure::Write, errno_text(err)});
  }
  size_ += bytes.size();
  return {};
}

// Writes at an absolute offset without moving the position that write appends at. Short writes and
// EINTR are retried, and a failure abandons the temporary as write does.
std::expected<void, AtomicWriteError> AtomicFile::write_at(std::uint64_t offset, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  auto at = static_cast<off_t>(offset);
  while (fd_ >= 0 && left > 0) {
    const ssize_t n = ::pwrite(fd_, p, left, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      abandon();
      return std::unexpected(AtomicWriteError{AtomicWriteFailure::Write, errno_text(err)});
    }
    p += n;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  if (fd_ < 0) return std::unexpected(AtomicWriteError{AtomicWriteFailure::Write, errno_text(EBADF)});
  return {};
}

std::expected<void, AtomicWriteError> AtomicFile::commit() {
  if (fd_ < 0) return std::unexpected(AtomicWriteError{AtomicWriteFailure::Write, errno_text(EBADF)});
  // Failures from here on remove the temporary directly, since abandon would see descriptor -1 and
  // do nothing.
  auto fail = [&](AtomicWriteFailure failure, int err) {
    ::unlink(temp_.c_str());
    return std::unexpected(AtomicWriteError{failure, errno_text(err)});
  };
  // Syncing before the rename puts the data on disk before the name points at it; a crash could
  // otherwise leave the target empty or partial.
  if (::fsync(fd_) != 0) {
    const int err = errno;
    ::close(std::exchange(fd_, -1));
    return fail(AtomicWriteFailure::Write, err);
  }
  // close can report a delayed write error, so its result counts as well.
  if (::close(std::exchange(fd_, -1)) != 0) return fail(AtomicWriteFailure::Write, errno);

  if (overwrite_) {
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return fail(AtomicWriteFailure::Replace, errno);
    return {};
  }
  // Without overwrite the move must refuse an existing target. EEXIST becomes the Exists failure,
  // which carries no message.
  if (auto renamed = rename_no_replace(temp_, path_); !renamed) {
    const int err = renamed.error();
    ::unlink(temp_.c_str());
    if (err == EEXIST) return std::unexpected(AtomicWriteError{AtomicWriteFailure::Exists, {}});
    return std::unexpected(AtomicWriteError{AtomicWriteFailure::Replace, errno_text(err)});
  }
  return {};
}

std::expected<void, AtomicWriteError> write_atomic(const std::filesystem::path& path,
                                                   std::string_view bytes, bool overwrite,
                                                   std::optional<unsigned> mode) {
  auto file = AtomicFile::create(path, overwrite, mode);
  if (!file) return std::unexpected(std::move(file.error()));
  // A failed write has already abandoned the temporary; the file's destructor covers the other
  // early returns.
  if (auto written = file->write(bytes); !written) return written;
  return file->commit();
}

// RENAME_NOREPLACE through the raw system call: glibc's wrapper is recent and
// the flag is what guarantees that a concurrent writer's file is kept.
std::expected<void, int> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef SYS_renameat2
  // EEXIST means the target exists. ENOSYS (no such call) or EINVAL (flag unsupported by the file
  // system) falls through to the link path.
  const long rc = ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (rc == 0) return {};
  if (errno != ENOSYS && errno != EINVAL) return std::unexpected(errno);
#endif
  // The file system cannot rename without replacing: link refuses an
  // existing destination just as well (files only).
  if (::link(from.c_str(), to.c_str()) != 0) return std::unexpected(errno);
  ::unlink(from.c_str());
  // The source name is removed after the link, leaving the target as the only name.
  return {};
}

}  // namespace tonvel_base
