#pragma once
// Whole packages: a package folder packed into the bytes of a package file,
// and package-file bytes verified completely into a Package. Nothing is
// installed or resolved from bytes that did not pass verify. Neither
// operation changes anything on disk.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

#include "tonvel_pkg/archive.hpp"
#include "tonvel_pkg/manifest.hpp"

namespace tonvel_pkg {

// A verified package file.
struct Package {
  Manifest manifest;
  // Of the whole package file as read: 64 lower-case hexadecimal digits.
  std::string sha256;
  // Every file by path, package.json included, MANIFEST.sha256 left out.
  archive::FileMap files;
};

// Files may lie at most this many folders below the package folder.
inline constexpr std::size_t kMaxPackDepth = 8;

// The package file of a package folder, with a freshly computed
// MANIFEST.sha256. Hidden names are skipped; links and files a package may
// not hold are refused.
[[nodiscard]] std::expected<std::string, std::string> pack(const std::filesystem::path& folder);

// The folder walk of pack: adds the files of `folder` (at `depth` below
// `root`) to `files`, by their paths relative to `root`.
[[nodiscard]] std::expected<void, std::string> pack_walk(const std::filesystem::path& root,
                                                         const std::filesystem::path& folder, archive::FileMap& files,
                                                         std::size_t depth);

// Reads a package file and checks every file against MANIFEST.sha256 and
// the manifest itself.
[[nodiscard]] std::expected<Package, std::string> verify(std::string_view bytes);

}  // namespace tonvel_pkg
