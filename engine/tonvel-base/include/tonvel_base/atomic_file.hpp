#pragma once
// The one atomic file writer of the project. Every file the engine, the
// command-line tool and the application write whole (audio files, module
// sources, the lock file, project files) goes through it, so that a reader
// never sees half a file and a crash never leaves one behind:
//   - a unique temporary name in the destination's folder (".<name>.tmp-"
//     with the process id and a counter; retried on EEXIST), created with
//     O_CREAT|O_EXCL|O_NOFOLLOW, mode 0666 before the umask;
//   - the bytes written, then fsync;
//   - with `overwrite`, rename over the destination; without it,
//     renameat2(RENAME_NOREPLACE) (link + unlink where the file system lacks
//     it), so a destination that appears meanwhile is never replaced;
//   - the temporary file removed on every failure.
// Callers turn the error into their own messages; the error says which step
// failed and carries the system's text for it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_base {

enum class AtomicWriteFailure {
  // The destination exists and `overwrite` was not asked (checked before
  // writing and again, atomically, at the final step).
  Exists,
  // The path names no file (empty, or ends in "/", "." or "..").
  NoFileName,
  // Creating, writing or syncing the temporary file failed.
  Write,
  // The final rename (or link) onto the destination failed.
  Replace,
};

struct AtomicWriteError {
  AtomicWriteFailure failure = AtomicWriteFailure::Write;
  // The system's description of the failure (strerror text); empty for
  // Exists and NoFileName.
  std::string reason;
};

// `mode`, when given, is the new file's permission bits (set on the
// temporary before the rename, so the file never appears with others):
// a command that rewrites a person's file keeps its permissions.
[[nodiscard]] std::expected<void, AtomicWriteError> write_atomic(const std::filesystem::path& path,
                                                                 std::string_view bytes, bool overwrite,
                                                                 std::optional<unsigned> mode = std::nullopt);

// The same writer for a file made piece by piece: the temporary file is
// created by `create`, filled by `write` (appending) and `write_at` (for
// headers patched once the length is known), and becomes the destination
// only through `commit`. Destroyed without a successful commit, it removes
// the temporary file, so a failed or abandoned write leaves nothing.
class AtomicFile {
 public:
  // `refuse_existing` false skips the early check of the destination (the
  // caller checks it before committing); the commit still never replaces a
  // file without `overwrite`.
  [[nodiscard]] static std::expected<AtomicFile, AtomicWriteError> create(const std::filesystem::path& path,
                                                                          bool overwrite,
                                                                          std::optional<unsigned> mode = std::nullopt,
                                                                          bool refuse_existing = true);
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // Appends at the end of what was written so far.
  [[nodiscard]] std::expected<void, AtomicWriteError> write(std::string_view bytes);
  // Overwrites bytes already written, at `offset` from the start.
  [[nodiscard]] std::expected<void, AtomicWriteError> write_at(std::uint64_t offset, std::string_view bytes);
  // Bytes appended so far.
  std::uint64_t size() const { return size_; }
  // fsync, then the final rename (or no-replace rename) onto the destination.
  // The temporary file is removed when it fails.
  [[nodiscard]] std::expected<void, AtomicWriteError> commit();

 private:
  AtomicFile() = default;
  void abandon();

  std::filesystem::path path_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool overwrite_ = false;
  std::uint64_t size_ = 0;
};

// Renames `from` to `to` only when nothing exists at `to` (atomically where
// the file system can; link + unlink elsewhere). The error is the errno
// value: EEXIST when the destination exists.
[[nodiscard]] std::expected<void, int> rename_no_replace(const std::filesystem::path& from,
                                                         const std::filesystem::path& to);

}  // namespace tonvel_base
