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
std::expected<void, AtomicWriteError> write_atomic(const std::filesystem::path& path,
                                                   std::string_view bytes, bool overwrite,
                                                   std::optional<unsigned> mode = std::nullopt);

// Renames `from` to `to` only when nothing exists at `to` (atomically where
// the file system can; link + unlink elsewhere). The error is the errno
// value: EEXIST when the destination exists.
std::expected<void, int> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tonvel_base
