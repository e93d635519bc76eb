#pragma once
// Expanding the paths given to the test command into source files.

#include <filesystem>
#include <vector>

namespace tonvel_cli {

// Folders are walked this deep at most below the path first given.
inline constexpr int kMaxCollectDepth = 12;

// Appends `path` when it is a file with the extension "tonvel"; a folder
// contributes its entries in ascending order (component by component, by
// bytes), skipping hidden names and symbolic links. A folder that cannot be
// read, or has an entry that cannot be read, contributes nothing. The first
// call passes depth 0.
void collect_tonvel_files(const std::filesystem::path& path, std::vector<std::filesystem::path>& files,
                          int depth);

}  // namespace tonvel_cli
