#pragma once
// tonvel.lock at the project root: what is installed in its packages
// folder. Installing and removing read it, change entries and write it back
// whole, atomically; the installed-package check compares the folders with
// it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_pkg {

inline constexpr std::string_view kLockFile = "tonvel.lock";

// One installed package.
struct Locked {
  std::string name;
  // As written in its manifest.
  std::string version;
  // Of the package file it came from: 64 lower-case hexadecimal digits.
  std::string sha256;
  // Its manifest's dependencies: name to requirement text.
  std::map<std::string, std::string> dependencies;

  friend bool operator==(const Locked&, const Locked&) = default;
};

struct Lock {
  // The format version read; written as 1 whatever it holds.
  std::uint32_t version = 1;
  // A lock written here holds each name once; reading does not insist.
  std::vector<Locked> packages;

  // The project's lock; a project without the file has an empty one. Errors
  // begin with "tonvel.lock: ".
  [[nodiscard]] static std::expected<Lock, std::string> read(const std::filesystem::path& root);

  // Replaces the project's lock in one step, entries sorted by name (equal
  // names keep their order). Errors begin with "tonvel.lock: "; the old
  // file is then untouched.
  [[nodiscard]] std::expected<void, std::string> write(const std::filesystem::path& root) const;

  // The file's text as write() stores it.
  std::string text() const;
};

}  // namespace tonvel_pkg
