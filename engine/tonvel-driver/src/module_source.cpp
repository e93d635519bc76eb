#include "tonvel_driver/module_source.hpp"

#include <system_error>

#include <fmt/format.h>

#include "tonvel_base/read_file.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_pkg/module_file.hpp"
#include "tonvel_pkg/path_within.hpp"

namespace tonvel_driver {
namespace {

namespace fs = std::filesystem;

// The canonical path of `path` when it lies inside the canonical `root`.
std::optional<fs::path> inside(const fs::path& path, const fs::path& root) {
  std::error_code ec;
  fs::path file = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  fs::path folder = fs::canonical(root, ec);
  if (ec || !tonvel_pkg::path_within(file, folder)) return std::nullopt;
  return file;
}

}  // namespace

std::optional<std::string> read_module_file(const fs::path& path) {
  std::expected<std::string, tonvel_base::ReadFailure> text = tonvel_base::read_whole_file(path, kMaxModuleBytes);
  if (!text || !tonvel_base::valid_utf8(*text)) return std::nullopt;
  return std::move(*text);
}

std::string ModuleSource::base_folder(std::string_view main_name) {
  std::size_t slash = main_name.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return {};
  return std::string(main_name.substr(0, slash));
}

std::optional<std::string> ModuleSource::module_path(std::string_view dotted) const {
  if (!tonvel_pkg::valid_module_name(dotted)) return std::nullopt;
  std::string relative(dotted);
  for (char& c : relative) {
    if (c == '.') c = '/';
  }
  relative = fmt::format("{}.tonvel", relative);
  return base_.empty() ? relative : fmt::format("{}/{}", base_, relative);
}

std::string ModuleSource::display_name(std::string_view module, std::string_view main_name) const {
  if (module == main_name || module.starts_with("std.") || module.ends_with(".tonvel")) return std::string(module);
  return module_path(module).value_or(std::string(module));
}

std::optional<std::string> ModuleSource::load(std::string_view dotted) {
  std::optional<std::string> path = module_path(dotted);
  if (!path) return std::nullopt;
  if (auto overlay = overlays_.find(*path); overlay != overlays_.end()) return overlay->second;
  if (!root_) return std::nullopt;
  if (std::optional<fs::path> file = inside(*root_ / *path, *root_)) return read_module_file(*file);
  std::size_t dot = dotted.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::optional<fs::path> file =
      tonvel_pkg::module_file(*root_, dotted.substr(0, dot), dotted.substr(dot + 1));
  if (!file) return std::nullopt;
  return read_module_file(*file);
}

}  // namespace tonvel_driver
