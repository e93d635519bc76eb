/*
 * Finds and reads module text for the compiler. A dotted module name maps to a relative path under
 * the main module's folder. load looks first in the in-memory overlays, then under the project
 * root, then in an installed package. A read that fails is recorded per module by refused, so
 * unreadable can later give the file and reason, while load itself still returns nothing.
 */
#include "tonvel_driver/module_source.hpp"

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "tonvel_base/read_file.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_pkg/module_file.hpp"
#include "tonvel_pkg/path_within.hpp"

namespace tonvel_driver {
namespace {

namespace fs = std::filesystem;

// The canonical path of `path` when it lies inside the canonical `root`;
// nothing when it does not exist or lies outside; the system's error when
// the way to it cannot be followed (a folder that may not be searched, a
// link loop).
[[nodiscard]] std::expected<std::optional<fs::path>, std::error_code> inside(const fs::path& path,
                                                                             const fs::path& root) {
  std::error_code ec;
  fs::path file = fs::canonical(path, ec);
  // A missing file, or a non-folder on the way to it, means "not here", so load goes on to the
  // installed packages; any other system error is passed up.
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return std::nullopt;
  if (ec) return std::unexpected(ec);
  fs::path folder = fs::canonical(root, ec);
  // A root that cannot be resolved, or a file that resolves outside it through a link, counts as
  // absent rather than as an error.
  if (ec || !tonvel_pkg::path_within(file, folder)) return std::nullopt;
  return file;
}

}  // namespace

std::expected<std::string, std::string> read_module_text(const fs::path& path) {
  using tonvel_base::ReadStep;
  std::expected<std::string, tonvel_base::ReadFailure> text = tonvel_base::read_whole_file(path, kMaxModuleBytes);
  if (!text) {
    const tonvel_base::ReadFailure& failure = text.error();
    if (failure.step == ReadStep::TooLarge) return std::unexpected("larger than 4 MiB");
    // A folder is reported with the system's own message instead of "not a regular file".
    if (failure.step == ReadStep::NotRegular && failure.error != EISDIR) {
      return std::unexpected("not a regular file");
    }
    return std::unexpected(std::generic_category().message(failure.error));
  }
  // Text that fits the size limit is still refused unless it is valid UTF-8.
  if (!tonvel_base::valid_utf8(*text)) return std::unexpected("not valid UTF-8 text");
  return std::move(*text);
}

std::optional<std::string> read_module_file(const fs::path& path) {
  std::expected<std::string, std::string> text = read_module_text(path);
  // The reason is dropped here; callers that need it use read_module_text.
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::string ModuleSource::base_folder(std::string_view main_name) {
  std::size_t slash = main_name.rfind('/');
  // A name with no slash, or whose only slash comes first, has no base: "song.tonvel" and
  // "/song.tonvel" give "", while "songs/a.tonvel" gives "songs".
  if (slash == std::string_view::npos || slash == 0) return {};
  return std::string(main_name.substr(0, slash));
}

// "lib.util" becomes "lib/util.tonvel", or "src/lib/util.tonvel" when the base is "src"; an
// invalid dotted name gives nothing.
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
  // The main module, standard modules and names that already end in ".tonvel" keep their name;
  // others take their module path, or stay as they are when the name is not valid.
  if (module == main_name || module.starts_with("std.") || module.ends_with(".tonvel")) return std::string(module);
  return module_path(module).value_or(std::string(module));
}

std::optional<std::string> ModuleSource::load(std::string_view dotted) {
  std::optional<std::string> path = module_path(dotted);
  if (!path) return std::nullopt;
  // Overlays are keyed by module path and win over the disk, even when there is no project root.
  if (auto overlay = overlays_.find(*path); overlay != overlays_.end()) return overlay->second;
  if (!root_) return std::nullopt;
  std::expected<std::optional<fs::path>, std::error_code> file = inside(*root_ / *path, *root_);
  // A path that cannot be followed is recorded as unreadable, not treated as missing.
  if (!file) return refused(dotted, *path, file.error().message());
  if (*file) {
    std::expected<std::string, std::string> text = read_module_text(**file);
    if (!text) return refused(dotted, *path, std::move(text.error()));
    return std::move(*text);
  }
  // Not found under the root: the first segment names a package and the rest its module, so
  // "pkg.a.b" looks for module "a.b" in package "pkg"; a name with one segment has no package.
  std::size_t dot = dotted.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view package = dotted.substr(0, dot);
  const std::string_view module = dotted.substr(dot + 1);
  std::optional<fs::path> installed = tonvel_pkg::module_file(*root_, package, module);
  if (!installed) return std::nullopt;
  std::expected<std::string, std::string> text = read_module_text(*installed);
  if (!text) {
    std::string relative(module);
    for (char& c : relative) {
      if (c == '.') c = '/';
    }
    // The recorded file is the project-relative form "packages/pkg/src/a/b.tonvel", not the
    // installed path that was read.
    return refused(dotted, fmt::format("packages/{}/src/{}.tonvel", package, relative), std::move(text.error()));
  }
  return std::move(*text);
}

std::optional<std::string> ModuleSource::refused(std::string_view dotted, std::string file, std::string reason) {
  // A later failure for the same module replaces the earlier record.
  unreadable_.insert_or_assign(std::string(dotted),
                               tonvel_semantics::modules::Unreadable{std::move(file), std::move(reason)});
  return std::nullopt;
}

std::optional<tonvel_semantics::modules::Unreadable> ModuleSource::unreadable(std::string_view dotted) {
  auto found = unreadable_.find(dotted);
  if (found == unreadable_.end()) return std::nullopt;
  return found->second;
}

}  // namespace tonvel_driver
