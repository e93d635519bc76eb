#pragma once
// The pieces of a "/"-separated path, as the JSON tree's member paths and
// the manual's page paths both name what they lead to.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tonvel_ui::core {

// The pieces between the slashes, empty ones dropped: "/a//b/" gives
// {"a", "b"}, "" and "/" give none. The views point into `path`.
inline std::vector<std::string_view> slash_path_pieces(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) out.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return out;
}

}  // namespace tonvel_ui::core
