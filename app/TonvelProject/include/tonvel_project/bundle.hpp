#pragma once
// A project package in memory: its manifest, studio state and the text of
// every source and instrument file, with what reading had to report. A
// package is a folder "<name>.tonvelproject":
//   project.json   the manifest (required)
//   studio.json    the studio state (optional)
//   src/           sources, *.tonvel, nested folders allowed
//   instruments/   instrument files, *.tonvelinstrument
//   assets/        imported files named by their content
// Anything else in the folder is never read and survives every save.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_project/file_tree.hpp"
#include "tonvel_project/instant.hpp"
#include "tonvel_project/manifest.hpp"
#include "tonvel_project/project_error.hpp"
#include "tonvel_project/studio_state.hpp"

namespace tonvel_project {

// The size limit of an asset import; tests lower it.
struct AssetImportLimits {
  std::uint64_t max_bytes = 2'147'483'648ULL;  // 2 GiB, accepted exactly
};

class TonvelProjectBundle {
 public:
  static constexpr std::string_view kFileExtension = "tonvelproject";
  // The largest source or instrument file read (exactly this size is read).
  static constexpr std::uint64_t kMaxSourceBytes = 4'194'304;
  // The largest file an import accepts (exactly this size is accepted).
  static constexpr std::uint64_t kMaxAssetBytes = AssetImportLimits{}.max_bytes;

  ProjectManifest manifest;
  StudioState studio;
  std::map<std::string, std::string> sources;      // "src/…/x.tonvel" → text
  std::map<std::string, std::string> instruments;  // "instruments/…/x.tonvelinstrument" → text
  std::vector<std::string> read_warnings;
  std::optional<std::int64_t> migrated_from_format;

  // The source and instrument paths this bundle was read with (or last
  // saved as). A save deletes a file only when it was one of these and is no
  // longer a key, so files the reader skipped are never lost. Not part of
  // equality.
  std::set<std::string> keys_as_read;

  TonvelProjectBundle() = default;
  // A new one-source project: a fresh identifier, created and modified now,
  // the main source at "src/main.tonvel".
  TonvelProjectBundle(std::string name, std::string main_source, std::string written_by);

  // The text of the main source (empty when it is missing), and its setter.
  std::string main_source() const;
  void set_main_source(std::string text);

  // Reads the package snapshot a window opened (sorted, depth-limited walk;
  // links warned by name and never read).
  [[nodiscard]] static std::expected<TonvelProjectBundle, ProjectError> read(const FileNode::Ptr& wrapper);
  // Reads a package folder straight from the file system.
  [[nodiscard]] static std::expected<TonvelProjectBundle, ProjectError> read_from(const std::filesystem::path& folder);

  // The one rule for relative paths inside a package: not empty, no leading
  // "/" or "~", no backslash, at most 512 bytes of valid UTF-8, no control
  // character, at least two components, none empty, "." or "..", and the
  // first one of `roots`. Never touches the file system.
  static bool is_safe_relative_path(std::string_view path, std::initializer_list<std::string_view> roots);
  // Whether `file` lies inside `root` once symbolic links are resolved.
  static bool is_inside(const std::filesystem::path& file, const std::filesystem::path& root);

  // The package as a tree for the next save. Entries of `preserving` (the
  // previous package) that the bundle does not describe are carried over as
  // the same nodes; under src/ and instruments/ every entry that was not read
  // as a key survives too. Nothing is built before the paths pass.
  [[nodiscard]] std::expected<FileNode::Ptr, PackageError> file_wrapper(const FileNode::Ptr& preserving,
                                                                        Instant now) const;
  // Writes the package into a folder: in place when something exists there
  // (changed files only, project.json last), else staged beside it and moved
  // into place.
  [[nodiscard]] std::expected<void, PackageError> write(const std::filesystem::path& folder, Instant now) const;

  // Copies a file into the package's assets/ folder under the first 16 hex
  // digits of its SHA-256 and its cleaned extension, hashing while copying;
  // the caller adds the entry to the manifest.
  [[nodiscard]] static std::expected<ProjectManifest::AssetEntry, PackageError> import_asset(
      const std::filesystem::path& source, const std::filesystem::path& package,
      AssetImportLimits limits = AssetImportLimits{});

  friend bool operator==(const TonvelProjectBundle& a, const TonvelProjectBundle& b) {
    return a.manifest == b.manifest && a.studio == b.studio && a.sources == b.sources &&
           a.instruments == b.instruments && a.read_warnings == b.read_warnings &&
           a.migrated_from_format == b.migrated_from_format;
  }
};

}  // namespace tonvel_project
