/*
 * Recursively gathers .tonvel files under a path: each folder's entries are listed, sorted,
 * filtered and descended into at one greater depth, and a plain path is kept only by its
 * extension.
 */
#include "tonvel_cli/collect_files.hpp"

#include <algorithm>
#include <system_error>

namespace tonvel_cli {

namespace fs = std::filesystem;

void collect_tonvel_files(const fs::path& path, std::vector<fs::path>& files, int depth) {
  if (depth > kMaxCollectDepth) return;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    std::vector<fs::path> entries;
    fs::directory_iterator it(path, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
    if (ec) return;
    // path's operator< compares component by component, each by its bytes.
    std::sort(entries.begin(), entries.end());
    std::vector<fs::path> found;
    for (const fs::path& entry : entries) {
      if (entry.filename().string().starts_with('.')) continue;
      fs::file_status status = fs::symlink_status(entry, ec);
      // Returning here discards found, so the earlier entries of this folder contribute nothing
      // either.
      if (ec) return;
      // Only entries are tested for links; a link given directly as the path is followed.
      if (fs::is_symlink(status)) continue;
      collect_tonvel_files(entry, found, depth + 1);
    }
    files.insert(files.end(), found.begin(), found.end());
    return;
  }
  if (path.extension() == ".tonvel") files.push_back(path);
}

}  // namespace tonvel_cli
