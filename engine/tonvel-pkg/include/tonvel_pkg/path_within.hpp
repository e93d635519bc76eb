#pragma once
// Containment of canonical paths, component by component: /p/a/x is inside
// /p/a, /p/ab is not (a text prefix test would say it is).

#include <filesystem>

namespace tonvel_pkg {

// True when `path` is `folder` or lies below it. Both must already be
// canonical (links, "." and ".." resolved).
bool path_within(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace tonvel_pkg
