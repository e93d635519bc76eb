/*
 * Checks a project's installed packages without changing anything. It reads the lock, then walks
 * each non-hidden folder under packages in name order, checking its manifest, its files against
 * its MANIFEST.sha256 and its lock entry. It then reports lock entries with no installed package
 * and unmet dependencies among the installed manifests. Findings collect in one Problem list
 * passed through the helpers. Only an unreadable lock or an unlistable folder ends the check with
 * an error.
 */
#include "tonvel_pkg/check_installed.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "file_io.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_pkg/archive.hpp"
#include "tonvel_pkg/lock.hpp"
#include "tonvel_pkg/manifest.hpp"
#include "tonvel_pkg/semver.hpp"
#include "tonvel_pkg/sha256_manifest.hpp"

namespace tonvel_pkg {
namespace {

namespace fs = std::filesystem;

// The package folders: folders (links followed) whose names do not begin
// with "." (staging and old copies of installations), in name order.
[[nodiscard]] std::expected<std::vector<fs::path>, std::string> package_folders(const fs::path& packages) {
  std::expected<std::vector<fs::path>, std::string> entries = io::list_folder(packages);
  if (!entries) return entries;
  std::vector<fs::path> folders;
  for (const fs::path& e : *entries) {
    std::error_code ec;
    // is_directory follows links, and an entry whose status cannot be read counts as no folder.
    if (!e.filename().native().starts_with('.') && fs::is_directory(e, ec)) folders.push_back(e);
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

// MANIFEST.sha256 read leniently: an unreadable list is empty, lines
// without two blanks are skipped, and a path listed twice keeps its last
// hash.
std::map<std::string, std::string> recorded_hashes(const fs::path& folder) {
  std::map<std::string, std::string> hashes;
  std::expected<std::string, io::IoError> text =
      io::read_file(folder / archive::kManifestFile, archive::kMaxArchiveBytes, io::Links::Follow);
  // A list that cannot be read or is not UTF-8 gives an empty map, so every file of the folder is
  // then reported as not part of the package.
  if (!text || !tonvel_base::valid_utf8(*text)) return hashes;
  archive::for_each_manifest_line(*text, [&](std::string_view line) {
    const std::size_t split = line.find("  ");
    // The path is everything after the first two blanks, so "<hash>  src/a.tonvel" gives
    // "src/a.tonvel"; the hash text is kept unchecked.
    if (split != std::string_view::npos) hashes[std::string(line.substr(split + 2))] = line.substr(0, split);
  });
  return hashes;
}

// Compares the files of an installed folder with its list, depth first,
// each folder's entries in the order the system lists them.
[[nodiscard]] std::expected<void, std::string> check_files(const fs::path& folder, const std::string& package,
                                                           std::vector<Problem>& problems) {
  std::map<std::string, std::string> hashes = recorded_hashes(folder);
  // An explicit stack instead of recursion: a folder's subfolders are visited after its other
  // entries are compared, the last listed first.
  std::vector<fs::path> stack{folder};
  while (!stack.empty()) {
    const fs::path current = std::move(stack.back());
    stack.pop_back();
    std::expected<std::vector<fs::path>, std::string> entries = io::list_folder(current);
    if (!entries) return std::unexpected(std::move(entries.error()));
    for (const fs::path& entry : *entries) {
      std::string rel = io::path_text(entry.lexically_relative(folder));
      // Backslash separators become "/" so the relative path matches the keys of the list.
      std::replace(rel.begin(), rel.end(), '\\', '/');
      std::error_code ec;
      // symlink_status does not follow links, so a link is reported and never entered.
      const fs::file_status status = fs::symlink_status(entry, ec);
      if (ec) return std::unexpected(ec.message());
      if (fs::is_directory(status)) {
        stack.push_back(entry);
      } else if (fs::is_symlink(status)) {
        problems.push_back({package, fmt::format("'{}' is a symbolic link", rel)});
      } else if (rel != archive::kManifestFile) {
        const auto listed = hashes.find(rel);
        if (listed == hashes.end()) {
          problems.push_back({package, fmt::format("'{}' is not part of the package", rel)});
          continue;
        }
        const std::string hash = io::sha256_of_file(entry).value_or("");
        if (hash != listed->second) problems.push_back({package, fmt::format("'{}' was modified after installation", rel)});
        // Each matched path is erased, so what remains in the map after the walk is the files that
        // are missing.
        hashes.erase(listed);
      }
    }
  }
  for (const auto& [path, hash] : hashes) problems.push_back({package, fmt::format("'{}' is missing", path)});
  return {};
}

// The lock may hold a name more than once; only the first entry is compared.
const Locked* first_locked(const Lock& lock, const std::string& name) {
  const auto it = std::find_if(lock.packages.begin(), lock.packages.end(), [&](const Locked& l) { return l.name == name; });
  return it == lock.packages.end() ? nullptr : &*it;
}

// Checks one installed folder; answers its manifest when it could be read.
[[nodiscard]] std::expected<std::optional<Manifest>, std::string> check_folder(const fs::path& folder, const Lock& lock,
                                                                               std::vector<Problem>& problems) {
  const std::string name = io::path_text(folder.filename());
  std::expected<std::string, io::IoError> bytes =
      io::read_file(folder / "package.json", archive::kMaxFileBytes, io::Links::Follow);
  // A missing or unparsable manifest is a finding, not an error, and ends that folder's check: its
  // files and lock entry are not compared.
  if (!bytes) {
    problems.push_back({name, fmt::format("unreadable manifest: {}", bytes.error().text)});
    return std::nullopt;
  }
  std::expected<Manifest, std::string> manifest = Manifest::parse(*bytes);
  if (!manifest) {
    problems.push_back({name, fmt::format("unreadable manifest: {}", manifest.error())});
    return std::nullopt;
  }
  // A name mismatch is reported but the check goes on, and the lock is then searched under the
  // manifest's name, not the folder's.
  if (manifest->name != name) {
    problems.push_back({name, fmt::format("the folder is named '{}' but the package is '{}'", name, manifest->name)});
  }
  std::expected<void, std::string> files = check_files(folder, name, problems);
  if (!files) return std::unexpected(std::move(files.error()));
  const Locked* locked = first_locked(lock, manifest->name);
  if (locked == nullptr) {
    problems.push_back({name, "installed but not recorded in tonvel.lock"});
  } else if (locked->version != manifest->version) {
    problems.push_back(
        {name, fmt::format("tonvel.lock records {} but {} is installed", locked->version, manifest->version)});
  }
  return std::move(*manifest);
}

void check_requirements(const std::map<std::string, Manifest>& installed, std::vector<Problem>& problems) {
  for (const auto& [name, manifest] : installed) {
    for (const auto& [dep, req] : manifest.dependencies) {
      const auto it = installed.find(dep);
      if (it == installed.end()) {
        problems.push_back({name, fmt::format("needs '{}' {}, which is not installed", dep, req)});
        continue;
      }
      std::expected<Requirement, std::string> requirement = Requirement::parse(req);
      std::expected<Version, std::string> version = Version::parse(it->second.version);
      // A requirement or installed version that does not parse is reported as unmet, in the same
      // words as a version outside the requirement.
      if (!requirement || !version || !requirement->matches(*version)) {
        problems.push_back({name, fmt::format("needs '{}' {} but {} is installed", dep, req, it->second.version)});
      }
    }
  }
}

}  // namespace

std::expected<std::vector<Problem>, std::string> check_installed(const fs::path& root) {
  std::expected<Lock, std::string> lock = Lock::read(root);
  if (!lock) return std::unexpected(std::move(lock.error()));
  std::vector<Problem> problems;
  std::map<std::string, Manifest> installed;
  const fs::path packages = root / "packages";
  std::error_code ec;
  // Without a packages folder nothing is checked per folder, and every lock entry is then reported
  // as not installed.
  if (fs::is_directory(packages, ec)) {
    std::expected<std::vector<fs::path>, std::string> folders = package_folders(packages);
    if (!folders) return std::unexpected(std::move(folders.error()));
    for (const fs::path& folder : *folders) {
      std::expected<std::optional<Manifest>, std::string> manifest = check_folder(folder, *lock, problems);
      if (!manifest) return std::unexpected(std::move(manifest.error()));
      // Keyed by manifest name: when two folders' manifests claim the same name, the later folder
      // in name order replaces the earlier one.
      if (*manifest) installed.insert_or_assign((*manifest)->name, std::move(**manifest));
    }
  }
  for (const Locked& entry : lock->packages) {
    // Matched by manifest name, so a lock entry counts as installed whichever folder holds it; a
    // name listed twice in the lock is reported twice when absent.
    if (!installed.contains(entry.name)) problems.push_back({entry.name, "recorded in tonvel.lock but not installed"});
  }
  // Requirements come last, once all manifests are gathered, so each dependency is looked up among
  // every installed package.
  check_requirements(installed, problems);
  return problems;
}

}  // namespace tonvel_pkg
