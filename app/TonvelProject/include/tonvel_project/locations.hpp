#pragma once
// A project's own folders outside its package, named by its identifier: the
// caches folder (preview renders) and the backups folder (timed snapshots of
// the sources), and the store that writes, lists, prunes and reads those
// snapshots.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_project/instant.hpp"
#include "tonvel_project/project_error.hpp"
#include "tonvel_project/uuid.hpp"

namespace tonvel_project {

// The application's own folder in the user's data folder: "ZUPH Tonvel" in
// $XDG_DATA_HOME, else in ~/.local/share. Creates nothing.
std::filesystem::path application_support_folder();

struct ProjectLocations {
  std::filesystem::path caches;   // <caches root>/projects/<ID>
  std::filesystem::path backups;  // <support root>/Backups/<ID>

  // Without roots: "ai.quillet.zuph.tonvel" in the user's cache folder
  // ($XDG_CACHE_HOME, else ~/.cache) and "ZUPH Tonvel" in the user's data
  // folder ($XDG_DATA_HOME, else ~/.local/share). Creates nothing.
  ProjectLocations(const Uuid& project_id, std::optional<std::filesystem::path> caches_root = std::nullopt,
                   std::optional<std::filesystem::path> support_root = std::nullopt);
};

class BackupStore {
 public:
  struct Entry {
    std::filesystem::path url;
    Instant date;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  using Sources = std::map<std::string, std::string>;

  // `keep` below 1 becomes 1.
  BackupStore(std::filesystem::path directory, int keep);

  const std::filesystem::path& directory() const { return directory_; }
  int keep() const { return keep_; }

  // Writes a snapshot named by `now` in milliseconds ("1734000000000.json")
  // and prunes to the newest `keep`; answers nothing when the newest backup
  // already holds exactly these sources.
  [[nodiscard]] std::expected<std::optional<Entry>, FileSystemError> save(const Sources& sources, Instant now) const;
  // Every backup, newest first; empty when the folder cannot be listed.
  std::vector<Entry> list() const;
  [[nodiscard]] std::expected<Sources, FileSystemError> load(const Entry& entry) const;

 private:
  std::filesystem::path directory_;
  int keep_;
};

}  // namespace tonvel_project
