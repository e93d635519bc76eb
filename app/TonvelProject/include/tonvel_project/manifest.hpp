#pragma once
// "project.json": the manifest of a project package, and its reading with
// the upgrade of format 1 files to the current format 2.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_project/instant.hpp"
#include "tonvel_project/project_error.hpp"
#include "tonvel_project/uuid.hpp"

namespace tonvel_project {

struct ProjectManifest {
  // A file imported into the package's "assets/" folder.
  struct AssetEntry {
    std::string file;
    std::string original_name;
    std::string sha256;
    std::int64_t bytes = 0;
    friend bool operator==(const AssetEntry&, const AssetEntry&) = default;
  };

  // The format written, and the highest one read.
  static constexpr std::int64_t kCurrentFormat = 2;

  std::int64_t format = kCurrentFormat;
  Uuid id;
  std::string name;
  std::string language_version = "0.1";
  std::string main = "src/main.tonvel";
  Instant created{};
  Instant modified{};
  std::vector<AssetEntry> assets;
  std::string written_by;

  // A new project's manifest: current format, language "0.1", main source
  // "src/main.tonvel", created = modified = now, no assets.
  static ProjectManifest make(std::string name, Uuid id, Instant now, std::string written_by);

  friend bool operator==(const ProjectManifest&, const ProjectManifest&) = default;
};

struct ManifestMigration {
  struct Decoded {
    ProjectManifest manifest;
    // 1 when a format 1 file was upgraded while reading.
    std::optional<std::int64_t> migrated_from;
  };

  // Reads "project.json": fails with ManifestUnreadable or NewerFormat.
  [[nodiscard]] static std::expected<Decoded, ProjectError> decode(std::string_view bytes);
  // The bytes of "project.json" for the manifest as it is (pretty-printed,
  // keys sorted, "/" unescaped, dates in UTC to the second, the identifier
  // in upper case).
  static std::string encode(const ProjectManifest& manifest);
};

}  // namespace tonvel_project
