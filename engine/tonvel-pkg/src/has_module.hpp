#pragma once
// A package needs at least one module: some file under src/.

#include <algorithm>

#include "tonvel_pkg/archive.hpp"

namespace tonvel_pkg::archive {

inline bool has_module(const FileMap& files) {
  return std::any_of(files.begin(), files.end(), [](const auto& f) { return f.first.starts_with("src/"); });
}

}  // namespace tonvel_pkg::archive
