#include "tonvel_pkg/install.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "file_io.hpp"
#include "tonvel_base/atomic_file.hpp"
#include "tonvel_pkg/lock.hpp"
#include "tonvel_pkg/package_path.hpp"
#include "tonvel_pkg/sha256_manifest.hpp"

namespace tonvel_pkg {
namespace {

namespace fs = std::filesystem;

void remove_tree(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// A fresh, empty staging folder made by this call. mkdir refuses anything
// already there (a leftover folder, or a link planted in its place); the
// leftover is removed without following links and mkdir tried once more.
[[nodiscard]] std::expected<void, std::string> make_staging(const fs::path& staging) {
  if (::mkdir(staging.c_str(), 0777) == 0) return {};
  if (errno == EEXIST) {
    remove_tree(staging);
    if (::mkdir(staging.c_str(), 0777) == 0) return {};
  }
  return std::unexpected(fmt::format("{}: {}", io::path_text(staging), std::strerror(errno)));
}

// Writes every file of the package below the staging folder. Every path is
// checked before the first byte is written.
[[nodiscard]] std::expected<void, std::string> fill(const fs::path& staging, const archive::FileMap& files) {
  for (const auto& [path, bytes] : files) {
    if (!archive::allowed_in_package(path)) return std::unexpected(fmt::format("'{}' is not allowed in a package", path));
  }
  for (const auto& [path, bytes] : files) {
    // Installing writes its own list below.
    if (path == archive::kManifestFile) continue;
    const fs::path target = staging / path;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return std::unexpected(ec.message());
    std::expected<void, std::string> written = io::write_new_file(target, bytes);
    if (!written) return std::unexpected(fmt::format("{}: {}", path, written.error()));
  }
  std::expected<void, std::string> listed =
      io::write_new_file(staging / archive::kManifestFile, archive::manifest_text(files));
  if (!listed) return std::unexpected(std::move(listed.error()));
  return {};
}

std::string rename_error(int err) { return std::strerror(err); }

// Renames the complete staging folder onto the target, setting a forced
// replacement's old copy aside first and restoring it when the final
// rename fails. Nothing is ever renamed over an existing path.
[[nodiscard]] std::expected<void, std::string> move_into_place(const fs::path& staging, const fs::path& target,
                                                               const fs::path& old_copy, bool replacing) {
  using tonvel_base::rename_no_replace;
  if (!replacing) {
    if (auto moved = rename_no_replace(staging, target); !moved) return std::unexpected(rename_error(moved.error()));
    return {};
  }
  if (auto aside = rename_no_replace(target, old_copy); !aside) return std::unexpected(rename_error(aside.error()));
  if (auto moved = rename_no_replace(staging, target); !moved) {
    // The old copy goes back; should that fail too, the error says where it
    // was left, so that the installed package is not lost from sight.
    if (auto restored = rename_no_replace(old_copy, target); !restored) {
      return std::unexpected(
          fmt::format("{}; the previous copy was left at {}", rename_error(moved.error()), io::path_text(old_copy)));
    }
    return std::unexpected(rename_error(moved.error()));
  }
  remove_tree(old_copy);
  return {};
}

[[nodiscard]] std::expected<void, std::string> record(const Package& package, const fs::path& root) {
  std::expected<Lock, std::string> lock = Lock::read(root);
  if (!lock) return std::unexpected(std::move(lock.error()));
  const std::string& name = package.manifest.name;
  std::erase_if(lock->packages, [&](const Locked& l) { return l.name == name; });
  lock->packages.push_back(
      Locked{name, package.manifest.version, package.sha256, package.manifest.dependencies});
  return lock->write(root);
}

}  // namespace

std::expected<fs::path, std::string> install(const Package& package, const fs::path& root, bool force) {
  const std::string& name = package.manifest.name;
  const fs::path packages = root / "packages";
  std::error_code ec;
  fs::create_directories(packages, ec);
  if (ec) return std::unexpected(fmt::format("{}: {}", io::path_text(packages), ec.message()));

  const fs::path target = packages / name;
  // A target that cannot be looked at counts as absent; a link there counts
  // as present.
  const bool exists = fs::exists(fs::symlink_status(target, ec));
  if (exists && !force) {
    return std::unexpected(fmt::format("package '{}' is already installed (use --force to replace it)", name));
  }
  const fs::path staging = packages / fmt::format(".{}.{}.installing", name, ::getpid());
  const fs::path old_copy = packages / fmt::format(".{}.{}.old", name, ::getpid());

  std::expected<void, std::string> placed = make_staging(staging);
  if (placed) placed = fill(staging, package.files);
  if (placed) placed = move_into_place(staging, target, old_copy, exists);
  if (!placed) {
    remove_tree(staging);
    return std::unexpected(fmt::format("installing '{}': {}", name, placed.error()));
  }
  std::expected<void, std::string> recorded = record(package, root);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  return target;
}

std::expected<void, std::string> remove(std::string_view name, const fs::path& root) {
  if (!valid_name(name)) return std::unexpected(fmt::format("'{}' is not a package name", name));
  const fs::path folder = root / "packages" / std::string(name);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::unexpected(fmt::format("package '{}' is not installed", name));
  std::expected<Lock, std::string> lock = Lock::read(root);
  if (!lock) return std::unexpected(std::move(lock.error()));
  for (const Locked& entry : lock->packages) {
    if (entry.name != name && entry.dependencies.contains(std::string(name))) {
      return std::unexpected(fmt::format("package '{}' depends on '{}'; remove it first", entry.name, name));
    }
  }
  // The path as built, never canonicalised: a link there is removed, not
  // what it points to.
  fs::remove_all(folder, ec);
  if (ec) return std::unexpected(fmt::format("{}: {}", io::path_text(folder), ec.message()));
  std::erase_if(lock->packages, [&](const Locked& l) { return l.name == name; });
  return lock->write(root);
}

}  // namespace tonvel_pkg
