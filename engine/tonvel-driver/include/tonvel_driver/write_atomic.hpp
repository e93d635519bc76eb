#pragma once
// Writes a file the library exports, whole or not at all, through the
// project's one atomic writer; never replaces an existing file unless asked.
// `mode` keeps given permission bits (see tonvel_base::write_atomic).
// Errors: "{} already exists", "the path has no file name",
// "cannot write {}: {}", "cannot replace {}: {}".

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_driver {

[[nodiscard]] std::expected<void, std::string> write_atomic(const std::filesystem::path& path, std::string_view bytes,
                                                            bool overwrite,
                                                            std::optional<unsigned> mode = std::nullopt);

}  // namespace tonvel_driver
