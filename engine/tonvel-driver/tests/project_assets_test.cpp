/*
 * Checks safe_asset_name, which accepts a relative, slash-separated name with no empty, "." or
 * ".." part, no backslash and no NUL, and ProjectAssets, which loads a named asset from the
 * project's assets folder through a shared AssetCache. Each refusal names the asset in its
 * message, no refused load adds to the cache, and an asset already cached is returned without
 * touching the disk.
 */
#include <gtest/gtest.h>

#include "tonvel_driver/project_assets.hpp"
#include "tonvel_testing/project_folder.hpp"

namespace tonvel_driver {
namespace {

namespace fs = std::filesystem;

TEST(SafeAssetName, Table) {
  // Dots are refused only as a whole part, so "a..b" is allowed.
  for (std::string_view ok : {"drums/kick.wav", "a", "a..b/c.wav"}) EXPECT_TRUE(safe_asset_name(ok)) << ok;
  for (std::string_view bad : {"", "/kick.wav", "./kick.wav", "a/../b", "..", "a//b", "a/", "a\\b"}) {
    EXPECT_FALSE(safe_asset_name(bad)) << bad;
  }
  // The length of 3 keeps the embedded NUL in the view; a C string would end there.
  EXPECT_FALSE(safe_asset_name(std::string_view("a\0b", 3)));
}

class ProjectAssetsTest : public tonvel_testing::ProjectFolder {};

TEST_F(ProjectAssetsTest, RefusalsCarryTheirMessages) {
  auto cache = std::make_shared<AssetCache>();
  EXPECT_EQ(ProjectAssets(std::nullopt, cache).load("kick.wav").error(),
            "asset 'kick.wav': the document is not in a project, so it has no assets folder");
  ProjectAssets assets(root_, cache);
  // A ".." part gets the message about staying inside the assets folder.
  EXPECT_EQ(assets.load("../x.wav").error(), "asset '../x.wav': the path must stay inside the project's assets folder");
  EXPECT_EQ(assets.load("kick.wav").error(), "asset 'kick.wav' is missing from the project");
  write("assets/not-audio.wav", "text");
  EXPECT_TRUE(assets.load("not-audio.wav").error().starts_with("asset 'not-audio.wav': "));
  write("elsewhere/snare.wav", "x");
  // A link in assets whose target lies elsewhere under root_ is still refused as pointing outside.
  fs::create_symlink(root_ / "elsewhere/snare.wav", root_ / "assets/snare.wav");
  EXPECT_EQ(assets.load("snare.wav").error(), "asset 'snare.wav' points outside the project");
  // None of the refused loads left an entry in the cache.
  EXPECT_TRUE(cache->assets.empty());
}

TEST_F(ProjectAssetsTest, ACachedAssetIsReturnedWithoutReadingAgain) {
  auto cache = std::make_shared<AssetCache>();
  auto asset = std::make_shared<tonvel_runtime::plan::AudioAsset>();
  cache->assets.emplace("kick.wav", asset);
  // Not on disk at all: the cache answers.
  EXPECT_EQ(ProjectAssets(root_, cache).load("kick.wav").value(), asset);
}

}  // namespace
}  // namespace tonvel_driver
