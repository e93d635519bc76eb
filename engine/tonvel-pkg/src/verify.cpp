/*
 * Checks a package archive's bytes and turns them into a Package. It reads the archive, takes
 * MANIFEST.sha256 out of the file set, and requires the remaining files and the listed hashes to
 * match one to one. Only then does it parse package.json and require a module in src/. The
 * returned Package holds the manifest, the SHA-256 of the whole archive, and the files without
 * MANIFEST.sha256.
 */
#include <fmt/format.h>

#include "has_module.hpp"
#include "tonvel_base/sha256.hpp"
#include "tonvel_pkg/package.hpp"
#include "tonvel_pkg/sha256_manifest.hpp"

namespace tonvel_pkg {

std::expected<Package, std::string> verify(std::string_view bytes) {
  std::expected<archive::FileMap, std::string> files = archive::read(bytes);
  if (!files) return std::unexpected(std::move(files.error()));
  const auto listed = files->find(std::string(archive::kManifestFile));
  if (listed == files->end()) return std::unexpected(std::string("the package has no MANIFEST.sha256"));
  std::expected<std::map<std::string, std::string>, std::string> hashes = archive::read_manifest_text(listed->second);
  // Removed before the comparison because the list does not hash itself; it is removed even when
  // the list fails to parse, which then ends the call.
  files->erase(listed);
  if (!hashes) return std::unexpected(std::move(hashes.error()));
  for (const auto& [path, file] : *files) {
    const auto hash = hashes->find(path);
    if (hash == hashes->end()) return std::unexpected(fmt::format("'{}' is not listed in MANIFEST.sha256", path));
    const bool matches = hash->second == tonvel_base::sha256::sha256_hex(file);
    // Each matched entry is erased, so whatever remains afterwards names listed files the archive
    // lacks.
    hashes->erase(hash);
    if (!matches) {
      return std::unexpected(
          fmt::format("'{}' does not match its recorded hash: the package was modified or damaged", path));
    }
  }
  // Only the first missing path in name order is reported.
  if (!hashes->empty()) {
    return std::unexpected(
        fmt::format("'{}' is listed in MANIFEST.sha256 but missing from the package", hashes->begin()->first));
  }
  const auto manifest_json = files->find("package.json");
  if (manifest_json == files->end()) return std::unexpected(std::string("the package has no package.json"));
  std::expected<Manifest, std::string> manifest = Manifest::parse(manifest_json->second);
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  if (!archive::has_module(*files)) return std::unexpected(fmt::format("package '{}' has no module in src/", manifest->name));
  // The package's hash covers the whole archive bytes, not any single file.
  return Package{std::move(*manifest), tonvel_base::sha256::sha256_hex(bytes), std::move(*files)};
}

}  // namespace tonvel_pkg
