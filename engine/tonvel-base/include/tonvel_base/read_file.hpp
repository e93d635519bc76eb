#pragma once
// The one bounded reader of whole files. The command-line tool, the flat
// interface (module files, MIDI import) and the package manager read files
// a user or a package names; each read here:
//   - only regular files: the file is opened with O_NONBLOCK, so that a
//     named pipe cannot hang the open, and then refused by fstat, as are
//     folders, devices and sockets;
//   - at most `max_bytes` bytes: reading goes one byte past the bound, so a
//     file that grows meanwhile is still held to it, and a file of exactly
//     `max_bytes` bytes is read;
//   - optionally without following a link in the last path component.
// Callers turn the failure into their own messages; it says which step
// failed and carries the system's error number for it.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace tonvel_base {

enum class Links : unsigned char { Follow, Refuse };

enum class ReadStep : unsigned char {
  Open,        // open() failed (missing, no permission, a refused link)
  Status,      // fstat() failed
  NotRegular,  // a folder (error EISDIR) or another file that is not regular (EINVAL)
  TooLarge,    // more than `max_bytes` bytes (error EFBIG)
  Read,        // read() failed
};

struct ReadFailure {
  ReadStep step = ReadStep::Open;
  // The errno value of the failed call, or the one named above.
  int error = 0;
};

// An open regular file, closed with the object, for callers that read it in
// pieces (hashing a file without holding it).
class RegularFile {
 public:
  [[nodiscard]] static std::expected<RegularFile, ReadFailure> open(const std::filesystem::path& path,
                                                                    Links links = Links::Follow);
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&&) = delete;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // The size fstat gave at open.
  std::size_t size() const { return size_; }
  // Reads up to `room` bytes (interrupted reads retried): the count, 0 at
  // the end, or -1 with errno set.
  ssize_t read_some(char* into, std::size_t room) const;
  // The same at an offset, leaving the read position alone: for readers
  // that walk a file's parts in their own order.
  ssize_t read_at(char* into, std::size_t room, std::uint64_t offset) const;

 private:
  RegularFile(int fd, std::size_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::size_t size_;
};

// The whole file's bytes when it is a regular file of at most `max_bytes`
// bytes.
[[nodiscard]] std::expected<std::string, ReadFailure> read_whole_file(const std::filesystem::path& path,
                                                                      std::size_t max_bytes,
                                                                      Links links = Links::Follow);

}  // namespace tonvel_base
