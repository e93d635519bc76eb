#pragma once
// The installed-package check: every package folder of a project against
// tonvel.lock, its manifest, its MANIFEST.sha256 and the requirements the
// installed packages make of each other. Reads only.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace tonvel_pkg {

struct Problem {
  // The folder name for findings about one installed folder, the locked
  // name for a lock entry without folder, the depending package for
  // requirement findings.
  std::string package;
  std::string message;

  friend bool operator==(const Problem&, const Problem&) = default;
};

// The problems in the order found: per package folder in name order (its
// manifest, name, files, missing files, lock findings), then lock entries
// without folder, then requirement findings. An error only when the lock
// cannot be read or a folder cannot be listed at all.
[[nodiscard]] std::expected<std::vector<Problem>, std::string> check_installed(const std::filesystem::path& root);

}  // namespace tonvel_pkg
