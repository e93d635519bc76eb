#pragma once
// The decoded audio of clips and the provider a preparation asks for it.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tonvel_runtime::plan {

// Usable with one or two channels of equal length and a rate above 0.
// Never modified once loaded: providers may share one asset between clips
// and between prepared programs.
struct AudioAsset {
  std::vector<std::vector<float>> channels;
  std::uint32_t sample_rate = 0;
};

using AssetPtr = std::shared_ptr<const AudioAsset>;

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  // The asset of that name, or the reason it cannot be had.
  [[nodiscard]] virtual std::expected<AssetPtr, std::string> load(std::string_view name) = 0;
};

}  // namespace tonvel_runtime::plan
