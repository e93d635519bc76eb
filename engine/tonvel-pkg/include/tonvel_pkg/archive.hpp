#pragma once
// The package file: a POSIX ustar archive written byte for byte the same for
// the same files (no times, owners or permissions of the machine enter it),
// and read back with every check a file from elsewhere needs. Reading builds
// the whole file map in memory before anyone writes a byte of it to disk, so
// an archive with one hostile entry, wherever it stands, is refused whole.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_pkg::archive {

// A package's content: path ("/" between folders, relative to the package
// root) to the file's bytes, in ascending byte order of the paths.
using FileMap = std::map<std::string, std::string>;

// The limits bound the memory a package can take, as everything is held in
// memory whole. All are inclusive.
inline constexpr std::size_t kMaxFiles = 2000;
inline constexpr std::size_t kMaxFileMiB = 4;
inline constexpr std::size_t kMaxFileBytes = kMaxFileMiB * 1024 * 1024;
inline constexpr std::size_t kMaxArchiveMiB = 64;
inline constexpr std::size_t kMaxArchiveBytes = kMaxArchiveMiB * 1024 * 1024;
inline constexpr std::size_t kBlock = 512;

// The archive of the files, in map order, ended by two zero blocks.
[[nodiscard]] std::expected<std::string, std::string> write(const FileMap& files);

// The files of an archive; folder entries with safe names are skipped.
[[nodiscard]] std::expected<FileMap, std::string> read(std::string_view bytes);

// A numeric header field: the octal digits up to the first NUL or blank,
// white space around them and one "+" allowed. Nothing when it is not a
// number; an empty field is 0.
std::optional<std::uint64_t> octal(std::string_view field);

}  // namespace tonvel_pkg::archive
