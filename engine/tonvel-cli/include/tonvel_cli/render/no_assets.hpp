#pragma once
// The asset provider of renders made outside a project (test, benchmark):
// every asset is missing, so a composition with an audio clip fails.

#include "tonvel_runtime/plan/asset.hpp"

namespace tonvel_cli {

class NoAssets : public tonvel_runtime::plan::AssetProvider {
 public:
  [[nodiscard]] std::expected<tonvel_runtime::plan::AssetPtr, std::string> load(std::string_view name) override;
};

}  // namespace tonvel_cli
