/*
 * Decides which relative paths may appear in a package archive. safe_name limits a path's length
 * and requires every '/'-separated part to be non-empty, not start with '.', and use only letters,
 * digits, '.', '_' and '-'. allowed_in_package adds the layout rule: a top-level file must be one
 * of the listed package files, and a nested file must sit under src, examples, tests or docs with
 * one of that folder's extensions.
 */
#include "tonvel_pkg/package_path.hpp"

#include <array>
#include <cstddef>

namespace tonvel_pkg::archive {
namespace {

// Long enough for a deep source tree, short enough to always fit a ustar
// header's name and prefix fields.
constexpr std::size_t kMaxPathBytes = 200;

bool safe_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// One place of the package and the extensions it keeps.
struct Folder {
  std::string_view name;
  std::array<std::string_view, 2> extensions;
};
// Each folder allows two extensions; src lists tonvel twice, so it takes only .tonvel files.
constexpr std::array<Folder, 4> kFolders{{
    {"src", {"tonvel", "tonvel"}},
    {"examples", {"tonvel", "md"}},
    {"tests", {"tonvel", "md"}},
    {"docs", {"md", "txt"}},
}};

// Prefix matches, so LICENSE.txt and README.md both pass.
bool allowed_at_top(std::string_view name) {
  return name == "package.json" || name == "MANIFEST.sha256" || name == "CHANGELOG.md" ||
         name.starts_with("LICENSE") || name.starts_with("README");
}

}  // namespace

bool safe_name(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathBytes || path.front() == '/' || path.back() == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Example: 'src//a.tonvel' yields an empty middle part, which is rejected below.
    const std::string_view part = path.substr(start, end - start);
    // "." and ".." begin with "." too.
    if (part.empty() || part.front() == '.') return false;
    for (char c : part) {
      if (!safe_byte(c)) return false;
    }
    start = end + 1;
  }
  return true;
}

bool allowed_in_package(std::string_view path) {
  if (!safe_name(path)) return false;
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return allowed_at_top(path);
  const std::string_view first = path.substr(0, slash);
  const std::size_t dot = path.rfind('.');
  // The extension follows the last dot anywhere in the path, and with no dot the whole path is
  // compared and cannot match. Example: 'docs/guide.md' has extension 'md' and passes, while
  // 'src/main.md' fails.
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const Folder& f : kFolders) {
    if (f.name == first) return extension == f.extensions[0] || extension == f.extensions[1];
  }
  return false;
}

}  // namespace tonvel_pkg::archive
