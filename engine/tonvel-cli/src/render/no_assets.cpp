/*
 * An asset provider that fails every load with a message naming the asset.
 */
#include "tonvel_cli/render/no_assets.hpp"

#include <fmt/format.h>

namespace tonvel_cli {

std::expected<tonvel_runtime::plan::AssetPtr, std::string> NoAssets::load(std::string_view name) {
  return std::unexpected(fmt::format("asset '{}' is not available (no asset provider)", name));
}

}  // namespace tonvel_cli
