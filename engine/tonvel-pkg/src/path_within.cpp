#include "tonvel_pkg/path_within.hpp"

#include <algorithm>

namespace tonvel_pkg {

bool path_within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    // A trailing separator shows as an empty last component.
    if (f->empty() && std::next(f) == folder.end()) return true;
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace tonvel_pkg
