/*
 * Builds a package archive from a folder on disk. pack_walk walks the folder recursively in sorted
 * order, skips hidden entries and any existing MANIFEST.sha256, and collects every allowed regular
 * file, keyed by its '/'-separated path relative to the root. pack then requires a valid
 * package.json and a module in src/, checks that .tonvel sources are UTF-8, adds a freshly
 * computed hash list and writes the archive. Any refused entry fails the whole pack with a message
 * naming that entry.
 */
#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "file_io.hpp"
#include "has_module.hpp"
#include "tonvel_base/utf8.hpp"
#include "tonvel_pkg/package.hpp"
#include "tonvel_pkg/package_path.hpp"
#include "tonvel_pkg/sha256_manifest.hpp"

namespace tonvel_pkg {

namespace fs = std::filesystem;

std::expected<void, std::string> pack_walk(const fs::path& root, const fs::path& folder, archive::FileMap& files,
                                           std::size_t depth) {
  // depth counts the folders below the root; the root itself is 0.
  if (depth > kMaxPackDepth) return std::unexpected(std::string("the package directory is nested too deeply"));
  std::expected<std::vector<fs::path>, std::string> entries = io::list_folder(folder);
  if (!entries) return std::unexpected(fmt::format("{}: {}", io::path_text(folder), entries.error()));
  // Sorted so that the walk, and which error is reported first, does not depend on the order the
  // folder listing returns.
  std::sort(entries->begin(), entries->end());
  for (const fs::path& entry : *entries) {
    const fs::path relative = entry.lexically_relative(root);
    // lexically_relative gives an empty path, or one starting with '..', when entry is not under
    // root.
    if (relative.empty() || *relative.begin() == "..") return std::unexpected(std::string("path outside the package"));
    std::string rel = io::path_text(relative);
    // Windows separators become '/' so archive paths look the same on every platform.
    std::replace(rel.begin(), rel.end(), '\\', '/');
    std::error_code ec;
    // symlink_status does not follow links, so a link, even one pointing to a folder, is seen as a
    // link and refused below rather than walked.
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (ec) return std::unexpected(fmt::format("{}: {}", rel, ec.message()));
    // Hidden files and folders (.git, .DS_Store) never reach a package.
    if (entry.filename().native().starts_with('.')) continue;
    if (fs::is_directory(status)) {
      std::expected<void, std::string> walked = pack_walk(root, entry, files, depth + 1);
      if (!walked) return walked;
      continue;
    }
    if (fs::is_symlink(status)) {
      return std::unexpected(fmt::format("'{}' is a symbolic link; packages may not contain links", rel));
    }
    // Packing writes a new list.
    if (rel == archive::kManifestFile) continue;
    if (!archive::allowed_in_package(rel)) {
      return std::unexpected(fmt::format(
          "'{}' is not allowed in a package (sources go in src/, examples/ or tests/; documentation in docs/ "
          "or README/LICENSE files)",
          rel));
    }
    const std::string too_large = fmt::format("'{}' is larger than {} MiB", rel, archive::kMaxFileMiB);
    // A size that cannot be read is not an error here; read_file's own limit still applies.
    if (const std::uintmax_t size = fs::file_size(entry, ec); !ec && size > archive::kMaxFileBytes) {
      return std::unexpected(too_large);
    }
    // Reads with the same byte limit and with links refused, which covers a file that changed
    // after the checks above.
    std::expected<std::string, io::IoError> bytes = io::read_file(entry, archive::kMaxFileBytes, io::Links::Refuse);
    if (!bytes) {
      // The file grew after its size was looked at.
      if (bytes.error().code == EFBIG) return std::unexpected(too_large);
      return std::unexpected(fmt::format("{}: {}", rel, bytes.error().text));
    }
    files.emplace(std::move(rel), std::move(*bytes));
  }
  return {};
}

std::expected<std::string, std::string> pack(const fs::path& folder) {
  archive::FileMap files;
  std::expected<void, std::string> walked = pack_walk(folder, folder, files, 0);
  if (!walked) return std::unexpected(std::move(walked.error()));
  // Only a package.json at the top of the folder counts, because nested paths carry their folder
  // prefix.
  const auto manifest_json = files.find("package.json");
  if (manifest_json == files.end()) return std::unexpected(std::string("the directory has no package.json"));
  std::expected<Manifest, std::string> manifest = Manifest::parse(manifest_json->second);
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  if (!archive::has_module(files)) return std::unexpected(fmt::format("package '{}' has no module in src/", manifest->name));
  for (const auto& [path, bytes] : files) {
    // Only .tonvel sources must be UTF-8; other allowed files are packed as raw bytes.
    if (path.ends_with(".tonvel") && !tonvel_base::valid_utf8(bytes)) {
      return std::unexpected(fmt::format("'{}' is not valid UTF-8", path));
    }
  }
  // Added last so that its hashes cover every collected file; the walk skipped any MANIFEST.sha256
  // already in the folder, so this one is the only one.
  files.emplace(archive::kManifestFile, archive::manifest_text(files));
  return archive::write(files);
}

}  // namespace tonvel_pkg
