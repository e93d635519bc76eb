#pragma once
// What the audio-file writers say about a destination they cannot use and
// about a failure of the atomic writer.

#include <expected>
#include <filesystem>
#include <string>

#include "tonvel_base/atomic_file.hpp"

namespace tonvel_render::file {

// True when something (a link included, dangling or not) is at `path`.
bool path_exists(const std::filesystem::path& path);

// An existing destination without `overwrite`, or a folder in its place.
[[nodiscard]] std::expected<void, std::string> check_destination(const std::filesystem::path& path, bool overwrite);

// "cannot write {}: {}" and its kin for an atomic writer's error.
std::string write_failure(const std::filesystem::path& path, const tonvel_base::AtomicWriteError& error);

}  // namespace tonvel_render::file
