#pragma once
// The audio of clips, read from the project's "assets" folder and kept in a
// cache the compiler session shares with every render and engine load made
// from it. Names that would leave the folder are refused.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_base/poison_mutex.hpp"
#include "tonvel_runtime/plan/asset.hpp"

namespace tonvel_driver {

// Keyed by the names as requested, not by resolved paths.
struct AssetCache {
  tonvel_base::PoisonMutex mutex;
  std::map<std::string, tonvel_runtime::plan::AssetPtr, std::less<>> assets;
};

// A relative name of "/"-separated segments, none of them empty, "." or
// "..", without a backslash or NUL byte.
bool safe_asset_name(std::string_view name);

class ProjectAssets : public tonvel_runtime::plan::AssetProvider {
 public:
  ProjectAssets(std::optional<std::filesystem::path> root, std::shared_ptr<AssetCache> cache)
      : root_(std::move(root)), cache_(std::move(cache)) {}

  // A cached asset is returned without looking at the disk again. The lock
  // is held for the lookup and the insert only, never while a file is read.
  [[nodiscard]] std::expected<tonvel_runtime::plan::AssetPtr, std::string> load(std::string_view name) override;

 private:
  std::optional<std::filesystem::path> root_;
  std::shared_ptr<AssetCache> cache_;
};

}  // namespace tonvel_driver
