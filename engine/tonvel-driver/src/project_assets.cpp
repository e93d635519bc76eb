/*
 * Loads audio assets by name from the project's "assets" folder, decodes them and caches each
 * decoded asset by name in a cache guarded by a mutex. A name is checked on its own before the
 * disk is touched. The resolved file is then checked again to lie inside the canonical assets
 * folder, so a symbolic link cannot lead out of it. A cached name returns the same shared asset
 * without any disk access.
 */
#include "tonvel_driver/project_assets.hpp"

#include <system_error>

#include <fmt/format.h>

#include "tonvel_pkg/path_within.hpp"
#include "tonvel_render/file.hpp"

namespace tonvel_driver {

namespace fs = std::filesystem;

bool safe_asset_name(std::string_view name) {
  // A name must be relative, use only forward slashes and contain no NUL, and each segment must be
  // non-empty and neither "." nor "..": "drums/kick.wav" passes, while "drums//kick.wav", "a/../b"
  // and "a/" are refused.
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  std::size_t from = 0;
  for (;;) {
    std::size_t slash = name.find('/', from);
    // For the last segment slash is npos, and substr takes the rest of the name.
    std::string_view segment = name.substr(from, slash == std::string_view::npos ? slash : slash - from);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    from = slash + 1;
  }
}

std::expected<tonvel_runtime::plan::AssetPtr, std::string> ProjectAssets::load(std::string_view name) {
  if (!root_) {
    return std::unexpected(
        fmt::format("asset '{}': the document is not in a project, so it has no assets folder", name));
  }
  if (!safe_asset_name(name)) {
    return std::unexpected(fmt::format("asset '{}': the path must stay inside the project's assets folder", name));
  }
  {
    tonvel_base::PoisonMutex::Lock lock = cache_->mutex.lock();
    // The lock is released at the end of this block, so the canonical paths and the decoding run
    // unlocked.
    if (auto hit = cache_->assets.find(name); hit != cache_->assets.end()) return hit->second;
  }
  fs::path folder = *root_ / "assets";
  std::error_code ec;
  fs::path file = fs::canonical(folder / std::string(name), ec);
  // canonical fails for a file that does not exist, which is reported as missing.
  if (ec) return std::unexpected(fmt::format("asset '{}' is missing from the project", name));
  fs::path folder_canonical = fs::canonical(folder, ec);
  if (ec) return std::unexpected(std::string("the project has no assets folder"));
  // The file's canonical path has its links resolved, so this check catches a link inside the
  // folder that points outside it.
  if (!tonvel_pkg::path_within(file, folder_canonical)) {
    return std::unexpected(fmt::format("asset '{}' points outside the project", name));
  }
  auto decoded = tonvel_render::file::read_audio_file(file, tonvel_render::file::ReadLimits{});
  if (!decoded) return std::unexpected(fmt::format("asset '{}': {}", name, decoded.error()));
  auto asset = std::make_shared<tonvel_runtime::plan::AudioAsset>();
  asset->channels = std::move(decoded->audio.channels);
  asset->sample_rate = decoded->audio.sample_rate;
  // Two loads of the same name at once may both decode the file; the cache keeps the asset
  // inserted last.
  tonvel_base::PoisonMutex::Lock lock = cache_->mutex.lock();
  cache_->assets.insert_or_assign(std::string(name), asset);
  return asset;
}

}  // namespace tonvel_driver
