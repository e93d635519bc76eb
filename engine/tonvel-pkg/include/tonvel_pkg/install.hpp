#pragma once
// Installing a verified package into a project's packages folder and
// removing one. The installed folder is only ever replaced by renaming a
// complete staging folder, so an interrupted installation leaves the old
// copy or the new one, never a mixture. The lock is written after the
// folders: a failure there leaves the package installed but unrecorded,
// which the installed-package check reports.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tonvel_pkg/package.hpp"

namespace tonvel_pkg {

// Unpacks the package into root/packages/<name> (replacing an installed
// copy only with `force`), writes its MANIFEST.sha256 there and records it
// in tonvel.lock. Answers the installed folder.
[[nodiscard]] std::expected<std::filesystem::path, std::string> install(const Package& package,
                                                                        const std::filesystem::path& root, bool force);

// Deletes root/packages/<name> and its lock entry; refused while another
// locked package depends on it.
[[nodiscard]] std::expected<void, std::string> remove(std::string_view name, const std::filesystem::path& root);

}  // namespace tonvel_pkg
