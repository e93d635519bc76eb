#pragma once
// Reading one source file named on the command line.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

// Sources larger than this are refused before reading (exactly 4 MiB is
// accepted): far beyond any hand-written piece, and it keeps a stray binary
// or device file from being read whole.
inline constexpr std::uintmax_t kMaxSourceBytes = 4194304;

// The file's text, or Io "{path}: {reason}" (unreadable, a folder, not
// UTF-8) or "{path}: larger than 4 MiB". `path` is printed as written.
[[nodiscard]] std::expected<std::string, Failure> read_source(std::string_view path);

// The bytes of a regular file of at most `limit` bytes, or Io
// "{path}: {reason}" (the system's reason, "not a regular file" for a pipe
// or a device, or `too_large`). A named pipe never blocks the read.
[[nodiscard]] std::expected<std::string, Failure> read_limited(std::string_view path, std::uintmax_t limit,
                                                               std::string_view too_large);

}  // namespace tonvel_cli
