/*
 * Maps a dotted module name in a package to its source file under the project root. The file is
 * returned only if it exists and, once symbolic links are resolved, still lies inside that
 * package's src folder.
 */
#include "tonvel_pkg/module_file.hpp"

#include <string>
#include <system_error>

#include "tonvel_pkg/manifest.hpp"
#include "tonvel_pkg/path_within.hpp"

namespace tonvel_pkg {
// A module name is one or more dot-separated segments of ASCII letters, digits and _. 'net.http'
// passes, while '', '.net', 'net.' and 'net..http' fail, because every dot needs a non-empty
// segment before it and the end needs one too.
bool valid_module_name(std::string_view module) {
  if (module.empty()) return false;
  bool segment_empty = true;
  for (char c : module) {
    if (c == '.') {
      if (segment_empty) return false;
      segment_empty = true;
      continue;
    }
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
    segment_empty = false;
  }
  return !segment_empty;
}

// Example: package 'web' with module 'net.http' gives root/packages/web/src/net/http.tonvel.
std::optional<std::filesystem::path> module_file(const std::filesystem::path& root,
                                                 std::string_view package, std::string_view module) {
  if (!valid_module_name(module) || !valid_name(package)) return std::nullopt;
  std::string relative(module);
  for (char& c : relative) {
    if (c == '.') c = '/';
  }
  std::filesystem::path src = root / "packages" / std::string(package) / "src";
  std::error_code ec;
  // canonical fails when the file does not exist, so a missing module yields nullopt; it also
  // resolves links, which is why the check below compares against the canonical src folder.
  std::filesystem::path file = std::filesystem::canonical(src / (relative + ".tonvel"), ec);
  if (ec) return std::nullopt;
  std::filesystem::path src_canonical = std::filesystem::canonical(src, ec);
  if (ec) return std::nullopt;
  // Refuses a file that a symbolic link carries outside the package's src folder.
  if (!path_within(file, src_canonical)) return std::nullopt;
  return file;
}

}  // namespace tonvel_pkg
