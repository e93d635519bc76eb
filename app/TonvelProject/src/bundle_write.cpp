#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "package_paths.hpp"
#include "tonvel_base/atomic_file.hpp"
#include "tonvel_project/bundle.hpp"

namespace tonvel_project {

namespace fs = std::filesystem;
using namespace package_paths;

namespace {

// ---- Checks ------------------------------------------------------------------

// Paths are checked before anything is built or written: every source key
// lies under src/, every instrument key under instruments/, and the main
// source is present.
std::expected<ProjectManifest, ProjectError> checked_manifest(const TonvelProjectBundle& b, Instant now) {
  for (const auto& [key, text] : b.sources) {
    if (!TonvelProjectBundle::is_safe_relative_path(key, {kSourcesFolder})) return std::unexpected(ProjectError::unsafe_path(key));
  }
  for (const auto& [key, text] : b.instruments) {
    if (!TonvelProjectBundle::is_safe_relative_path(key, {kInstrumentsFolder})) {
      return std::unexpected(ProjectError::unsafe_path(key));
    }
  }
  if (!b.sources.contains(b.manifest.main)) return std::unexpected(ProjectError::main_source_missing(b.manifest.main));
  ProjectManifest m = b.manifest;
  m.format = ProjectManifest::kCurrentFormat;
  m.modified = now;
  return m;
}

std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// ---- The tree of a save ------------------------------------------------------

// A folder being rebuilt: entries carried over from the previous package as
// they are, new files, and sub-folders being rebuilt in turn.
struct Building {
  FileNode::Children carried;
  std::map<std::string, std::string> files;
  std::map<std::string, Building> dirs;

  Building* existing_dir(const std::string& name) {
    if (auto it = dirs.find(name); it != dirs.end()) return &it->second;
    auto carried_it = carried.find(name);
    if (carried_it == carried.end() || !carried_it->second->is_folder()) return nullptr;
    Building child;
    child.carried = carried_it->second->children();
    carried.erase(carried_it);
    return &dirs.emplace(name, std::move(child)).first->second;
  }
  Building& dir(const std::string& name) {
    if (Building* d = existing_dir(name)) return *d;
    carried.erase(name);  // a carried file or link of that name gives way
    return dirs[name];
  }

  FileNode::Ptr node(std::string name) const {
    FileNode::Children children = carried;
    for (const auto& [file, bytes] : files) children[file] = FileNode::file(bytes, file);
    // A folder and a file of one name: the folder remains.
    for (const auto& [sub, building] : dirs) children[sub] = building.node(sub);
    return FileNode::folder(std::move(children), std::move(name));
  }
};

// src/ or instruments/ for the next save: the previous folder's entries that
// were not read as keys stay as they were (hidden, skipped, linked, foreign
// files), a file read as a key that is no longer one goes, and every current
// key is written at its path.
FileNode::Ptr rebuilt_folder(std::string_view name, const FileNode* previous,
                             const std::map<std::string, std::string>& keys, const std::set<std::string>& keys_as_read) {
  Building root;
  if (previous && previous->is_folder()) root.carried = previous->children();
  const std::string prefix = std::string(name) + "/";
  for (const auto& old : keys_as_read) {
    if (!old.starts_with(prefix) || keys.contains(old)) continue;
    auto parts = split_path(old);
    Building* at = &root;
    for (std::size_t i = 1; at && i + 1 < parts.size(); ++i) at = at->existing_dir(parts[i]);
    if (at && parts.size() >= 2) {
      auto it = at->carried.find(parts.back());
      if (it != at->carried.end() && it->second->is_regular_file()) at->carried.erase(it);
    }
  }
  for (const auto& [key, text] : keys) {
    auto parts = split_path(key);
    if (parts.size() < 2) continue;
    Building* at = &root;
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) at = &at->dir(parts[i]);
    at->carried.erase(parts.back());
    at->files[parts.back()] = text;
  }
  return root.node(std::string(name));
}

// ---- Writing into a folder ---------------------------------------------------

std::string errno_text() { return std::strerror(errno); }

FileSystemError write_error(const fs::path& path, const std::string& reason) {
  return FileSystemError{fmt::format("cannot write {}: {}", path.string(), reason)};
}

// Creates the folders of `relative` below `root`, never through a symbolic
// link: a package can hold links, and a save must not write outside itself.
std::expected<void, FileSystemError> real_folders(const fs::path& root, const std::vector<std::string>& parts,
                                                 std::size_t count) {
  fs::path at = root;
  for (std::size_t i = 0; i < count; ++i) {
    at /= parts[i];
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (::mkdir(at.c_str(), 0777) != 0 && errno != EEXIST) return std::unexpected(write_error(at, errno_text()));
      if (::lstat(at.c_str(), &st) != 0) return std::unexpected(write_error(at, errno_text()));
    }
    if (S_ISLNK(st.st_mode)) return std::unexpected(write_error(at, "it is a symbolic link"));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(write_error(at, "it is not a folder"));
  }
  return {};
}

// Writes one package file atomically, unless it already holds these bytes.
std::expected<void, FileSystemError> write_package_file(const fs::path& root, std::string_view relative,
                                                        std::string_view bytes) {
  const auto parts = split_path(relative);
  if (auto folders = real_folders(root, parts, parts.size() - 1); !folders) return folders;
  const fs::path path = root / fs::path(std::string(relative));
  if (auto existing = read_regular_file(path); existing && *existing == bytes) return {};
  auto written = tonvel_base::write_atomic(path, bytes, true);
  if (!written) return std::unexpected(write_error(path, written.error().reason));
  return {};
}

// Removes a file that was read as a key and is no longer one: a regular file
// reached through real folders only. Failures are ignored.
void remove_stale(const fs::path& root, const std::string& key) {
  const auto parts = split_path(key);
  fs::path at = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    at /= parts[i];
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return;
    const bool last = i + 1 == parts.size();
    if (last ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode)) return;
  }
  ::unlink(at.c_str());
}

template <typename T>
std::unexpected<PackageError> fail(T error) {
  return std::unexpected(PackageError{std::move(error)});
}

}  // namespace

std::expected<FileNode::Ptr, PackageError> TonvelProjectBundle::file_wrapper(const FileNode::Ptr& preserving,
                                                                               Instant now) const {
  auto manifest_to_write = checked_manifest(*this, now);
  if (!manifest_to_write) return fail(manifest_to_write.error());

  FileNode::Children children;
  const FileNode* previous_src = nullptr;
  const FileNode* previous_instruments = nullptr;
  if (preserving && preserving->is_folder()) {
    for (const auto& [name, child] : preserving->children()) {
      if (name == kSourcesFolder) previous_src = child.get();
      else if (name == kInstrumentsFolder) previous_instruments = child.get();
      else if (name != kManifestName && name != kStudioName) children[name] = child;
    }
  }
  children[std::string(kSourcesFolder)] = rebuilt_folder(kSourcesFolder, previous_src, sources, keys_as_read);
  children[std::string(kInstrumentsFolder)] =
      rebuilt_folder(kInstrumentsFolder, previous_instruments, instruments, keys_as_read);
  if (!children.contains(std::string(kAssetsFolder))) {
    children[std::string(kAssetsFolder)] = FileNode::folder({}, std::string(kAssetsFolder));
  }
  auto studio_bytes = encode_studio_state(studio);
  if (!studio_bytes) return fail(studio_bytes.error());
  children[std::string(kStudioName)] = FileNode::file(std::move(*studio_bytes), std::string(kStudioName));
  children[std::string(kManifestName)] =
      FileNode::file(ManifestMigration::encode(*manifest_to_write), std::string(kManifestName));
  return FileNode::folder(std::move(children), preserving ? preserving->preferred_name() : std::string{});
}

std::expected<void, PackageError> TonvelProjectBundle::write(const fs::path& folder, Instant now) const {
  auto manifest_to_write = checked_manifest(*this, now);
  if (!manifest_to_write) return fail(manifest_to_write.error());

  struct stat st {};
  const bool in_place = ::lstat(folder.c_str(), &st) == 0;
  fs::path target = folder;
  fs::path staging;
  if (!in_place) {
    // A new package is built beside its destination (same file system) and
    // moved into place whole, so a failure never leaves half a package.
    const fs::path parent = folder.has_parent_path() ? folder.parent_path() : fs::path(".");
    std::string templ = (parent / fmt::format(".{}.staging-XXXXXX", folder.filename().string())).string();
    if (::mkdtemp(templ.data()) == nullptr) return fail(write_error(folder, errno_text()));
    staging = templ;
    target = staging / folder.filename();
    if (::mkdir(target.c_str(), 0777) != 0) return fail(write_error(target, errno_text()));
  }

  for (const auto* files : {&sources, &instruments}) {
    for (const auto& [key, text] : *files) {
      if (auto w = write_package_file(target, key, text); !w) return fail(w.error());
    }
  }
  auto studio_bytes = encode_studio_state(studio);
  if (!studio_bytes) return fail(studio_bytes.error());
  if (auto w = write_package_file(target, kStudioName, *studio_bytes); !w) return fail(w.error());
  const fs::path assets = target / kAssetsFolder;
  if (::lstat(assets.c_str(), &st) != 0 && ::mkdir(assets.c_str(), 0777) != 0 && errno != EEXIST) {
    return fail(write_error(assets, errno_text()));
  }

  if (in_place) {
    for (const auto& key : keys_as_read) {
      if (!sources.contains(key) && !instruments.contains(key)) remove_stale(target, key);
    }
  }
  if (auto w = write_package_file(target, kManifestName, ManifestMigration::encode(*manifest_to_write)); !w) {
    return fail(w.error());
  }
  if (!in_place) {
    if (auto moved = tonvel_base::rename_no_replace(target, folder); !moved) {
      return fail(write_error(folder, std::strerror(moved.error())));
    }
    ::rmdir(staging.c_str());
  }
  return {};
}

}  // namespace tonvel_project
