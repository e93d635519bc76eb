#pragma once
// The package manager's own file reads and writes: whole files read with a
// bound on their size, files hashed in a stream, and new files created
// without following or replacing anything. Only regular files are read, so
// a named pipe or a device in a package folder cannot stall a command.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_base/read_file.hpp"

namespace tonvel_pkg::io {

struct IoError {
  // The errno value (EFBIG past the size bound, EINVAL for a file that is
  // not a regular one).
  int code = 0;
  // The system's description, or "not a regular file".
  std::string text;
};

using Links = tonvel_base::Links;

// The whole file, when it is a regular file of at most `max_bytes` bytes
// (the shared bounded reader, with the package manager's error texts).
[[nodiscard]] std::expected<std::string, IoError> read_file(const std::filesystem::path& path, std::size_t max_bytes,
                                                            Links links);

// The SHA-256 of a regular file (a link is not followed), read in chunks;
// nothing when it cannot be read.
std::optional<std::string> sha256_of_file(const std::filesystem::path& path);

// Creates the file (it must not exist; a link in its place is not
// followed) and writes the bytes; the error is the system's text.
[[nodiscard]] std::expected<void, std::string> write_new_file(const std::filesystem::path& path,
                                                              std::string_view bytes);

// The entries of a folder in the order the system lists them; entries the
// listing cannot read end it. The error is the system's text.
[[nodiscard]] std::expected<std::vector<std::filesystem::path>, std::string> list_folder(
    const std::filesystem::path& folder);

// A path of the file system as UTF-8 text (invalid bytes as U+FFFD).
std::string path_text(const std::filesystem::path& path);

}  // namespace tonvel_pkg::io
