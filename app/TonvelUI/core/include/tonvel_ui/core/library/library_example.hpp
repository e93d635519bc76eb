#pragma once
// The example programs shipped in the application's "Examples" folder, as
// the library lists them: each file's name, text, one-line summary (its
// "// Description:" comment) and whether it imports a module outside the
// standard library, which means it cannot compile on its own.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tonvel_ui::core {

struct LibraryExample {
  // The largest example read, in bytes; a larger file is left out.
  static constexpr std::size_t kMaxBytes = 4'194'304;

  std::string name;  // the file name without its extension
  std::filesystem::path url;
  std::string summary;
  std::string source;
  bool needs_project = false;

  // The ".tonvel" files directly in `folder` (links in its path resolved,
  // hidden files included, subfolders not entered), sorted by file name in
  // byte order. Never fails: an unreadable folder gives nothing, and a file
  // that cannot be read, is not UTF-8 or is too large is left out.
  static std::vector<LibraryExample> load(const std::filesystem::path& folder);

  // The example made of a file's text (the summary and import test only).
  static LibraryExample from_source(std::string name, std::filesystem::path url, std::string source);

  friend bool operator==(const LibraryExample&, const LibraryExample&) = default;
};

std::size_t hash_value(const LibraryExample& example);

}  // namespace tonvel_ui::core
