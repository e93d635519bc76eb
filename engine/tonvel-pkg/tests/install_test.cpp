/*
 * Tests install and remove against a temporary project root. install(package, root, force) writes
 * the package files under root/packages/<name>, with a hidden .<name>.<pid>.installing folder used
 * for staging, adds a MANIFEST.sha256 of the files, and records the package in tonvel.lock.
 * remove(name, root) deletes the folder and its lock entry, and refuses while another locked
 * package depends on it. The tests check the files on disk, the lock records, what is left in
 * packages, and the exact error messages, including that a package with unsafe paths writes
 * nothing at all.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <fmt/format.h>

#include "support/manifest.hpp"
#include "tonvel_base/sha256.hpp"
#include "tonvel_pkg/install.hpp"
#include "tonvel_pkg/lock.hpp"
#include "tonvel_pkg/sha256_manifest.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_pkg {
namespace {

namespace fs = std::filesystem;
using testing::manifest_json;
using tonvel_testing::read_file;
using tonvel_testing::TempDir;
using tonvel_testing::write_file;

// A package as verify answers it, built directly.
Package package_to_install(std::string_view name, std::string_view version, std::string_view dependencies = "{}",
                std::string_view source = "let x = 1\n") {
  Package p;
  const std::string json = manifest_json(name, version, dependencies);
  p.manifest = Manifest::parse(json).value();
  // The nested docs file needs intermediate folders to be created.
  p.files = {{"package.json", json}, {"src/main.tonvel", std::string(source)}, {"docs/a/b.md", "# b\n"}};
  // The digest covers name, version and source, so the 2.0.0 package with different source gets a
  // different sha256 from 1.0.0.
  p.sha256 = tonvel_base::sha256::sha256_hex(fmt::format("{}@{}:{}", name, version, source));
  return p;
}

std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // Sorted because directory_iterator has no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

class InstallTest : public ::testing::Test {
 protected:
  const fs::path& root() const { return dir_.path(); }
  fs::path installed(std::string_view name) const { return root() / "packages" / std::string(name); }
  // value() throws if the lock cannot be read.
  Lock lock() const { return Lock::read(root()).value(); }
  TempDir dir_;
};

TEST_F(InstallTest, UnpacksWritesTheListAndRecordsTheLock) {
  const Package p = package_to_install("chords", "1.2.0", R"({"scales": "^0.3.0"})");
  std::expected<fs::path, std::string> target = install(p, root(), false);
  ASSERT_TRUE(target.has_value()) << target.error();
  EXPECT_EQ(*target, installed("chords"));
  EXPECT_EQ(read_file(installed("chords") / "src/main.tonvel"), "let x = 1\n");
  EXPECT_EQ(read_file(installed("chords") / "docs/a/b.md"), "# b\n");
  // The written list equals manifest_text over the package files, so both must hash the same
  // files.
  EXPECT_EQ(read_file(installed("chords") / "MANIFEST.sha256"), archive::manifest_text(p.files));
  // Nothing staged is left behind.
  EXPECT_EQ(folder_names(root() / "packages"), std::vector<std::string>{"chords"});
  ASSERT_EQ(lock().packages.size(), 1u);
  EXPECT_EQ(lock().packages[0], (Locked{"chords", "1.2.0", p.sha256, {{"scales", "^0.3.0"}}}));
}

TEST_F(InstallTest, ReplacesOnlyWhenForced) {
  ASSERT_TRUE(install(package_to_install("chords", "1.0.0"), root(), false).has_value());
  ASSERT_TRUE(install(package_to_install("scales", "0.3.0"), root(), false).has_value());
  const Package newer = package_to_install("chords", "2.0.0", "{}", "let y = 2\n");
  std::expected<fs::path, std::string> refused = install(newer, root(), false);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "package 'chords' is already installed (use --force to replace it)");
  // A refused install leaves the old files as they were.
  EXPECT_EQ(read_file(installed("chords") / "src/main.tonvel"), "let x = 1\n");

  write_file(installed("chords") / "src/extra.tonvel", "left from the old copy");
  ASSERT_TRUE(install(newer, root(), true).has_value());
  EXPECT_EQ(read_file(installed("chords") / "src/main.tonvel"), "let y = 2\n");
  // The forced replace swaps the whole folder, so a file only the old copy had disappears.
  EXPECT_FALSE(fs::exists(installed("chords") / "src/extra.tonvel"));
  EXPECT_EQ(folder_names(root() / "packages"), (std::vector<std::string>{"chords", "scales"}));
  const Lock l = lock();
  ASSERT_EQ(l.packages.size(), 2u);
  // The existing lock entry is updated rather than duplicated, and it stays first in name order.
  EXPECT_EQ(l.packages[0].name, "chords");
  EXPECT_EQ(l.packages[0].version, "2.0.0");
  EXPECT_EQ(l.packages[0].sha256, newer.sha256);
}

// The staging folder is made fresh: a leftover one, or a link planted under
// its name, is removed (not followed) before anything is written.
TEST_F(InstallTest, StagingFolderIsAlwaysFresh) {
  // install runs in this same process, so getpid gives the staging name it will use.
  const fs::path staging = root() / "packages" / fmt::format(".chords.{}.installing", ::getpid());
  write_file(staging / "src/stale.tonvel", "stale");
  ASSERT_TRUE(install(package_to_install("chords", "1.0.0"), root(), false).has_value());
  EXPECT_FALSE(fs::exists(installed("chords") / "src/stale.tonvel"));
  EXPECT_FALSE(fs::exists(staging));

  const fs::path elsewhere = root() / "elsewhere";
  write_file(elsewhere / "keep.txt", "keep");
  // A directory symlink planted at the staging name.
  fs::create_directory_symlink(elsewhere, staging);
  ASSERT_TRUE(install(package_to_install("chords", "1.1.0"), root(), true).has_value());
  EXPECT_EQ(folder_names(elsewhere), std::vector<std::string>{"keep.txt"});
  // symlink_status does not follow links, so this proves the installed folder is a real directory.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(installed("chords"))));
  EXPECT_EQ(read_file(installed("chords") / "package.json"), manifest_json("chords", "1.1.0"));
}

// A package that did not come through verify is checked again: no path of
// it reaches the disk, whatever its order among the files.
TEST_F(InstallTest, UnsafePathsWriteNothing) {
  // A parent step, an absolute path, a climb out of src, and a folder that is not allowed.
  for (std::string bad : {"../escaped.tonvel", "/tmp/escaped.tonvel", "src/../../escaped.tonvel", "zzz/x.tonvel"}) {
    Package p = package_to_install("chords", "1.0.0");
    p.files[bad] = "x";
    std::expected<fs::path, std::string> result = install(p, root(), false);
    ASSERT_FALSE(result.has_value()) << bad;
    EXPECT_EQ(result.error(), fmt::format("installing 'chords': '{}' is not allowed in a package", bad));
    // Every bad name leaves packages empty and writes no lock.
    EXPECT_TRUE(fs::is_empty(root() / "packages")) << bad;
    EXPECT_FALSE(fs::exists(root() / "escaped.tonvel"));
    EXPECT_FALSE(fs::exists(root() / "tonvel.lock"));
  }
}

TEST_F(InstallTest, ALockFailureLeavesThePackageInstalled) {
  // An unparseable lock makes install fail only after the package files are in place.
  write_file(root() / "tonvel.lock", "{");
  std::expected<fs::path, std::string> result = install(package_to_install("chords", "1.0.0"), root(), false);
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().starts_with("tonvel.lock: ")) << result.error();
  EXPECT_TRUE(fs::exists(installed("chords") / "src/main.tonvel"));
}

TEST_F(InstallTest, RemoveRefusesWhileAnotherPackageDependsOnIt) {
  ASSERT_TRUE(install(package_to_install("scales", "0.3.0"), root(), false).has_value());
  ASSERT_TRUE(install(package_to_install("chords", "1.0.0", R"({"scales": "^0.3.0"})"), root(), false).has_value());

  std::expected<void, std::string> refused = remove("scales", root());
  ASSERT_FALSE(refused.has_value());
  // The refusal names the dependent, and nothing is removed.
  EXPECT_EQ(refused.error(), "package 'chords' depends on 'scales'; remove it first");
  EXPECT_TRUE(fs::exists(installed("scales")));
  EXPECT_EQ(lock().packages.size(), 2u);

  // Removing in dependency order succeeds and empties both the lock and packages.
  ASSERT_TRUE(remove("chords", root()).has_value());
  ASSERT_TRUE(remove("scales", root()).has_value());
  EXPECT_TRUE(lock().packages.empty());
  EXPECT_TRUE(fs::is_empty(root() / "packages"));
}

TEST_F(InstallTest, RemoveChecksTheNameAndTheFolder) {
  // Names are checked before the folder, and a failed remove creates no lock.
  EXPECT_EQ(remove("Chords", root()).error(), "'Chords' is not a package name");
  EXPECT_EQ(remove("../x", root()).error(), "'../x' is not a package name");
  EXPECT_EQ(remove("chords", root()).error(), "package 'chords' is not installed");
  EXPECT_FALSE(fs::exists(root() / "tonvel.lock"));
}

TEST_F(InstallTest, RemovingALinkedPackageKeepsWhatItPointsTo) {
  const fs::path elsewhere = root() / "elsewhere";
  write_file(elsewhere / "keep.txt", "keep");
  fs::create_directories(root() / "packages");
  // packages/chords is a symlink to a directory outside the project.
  fs::create_directory_symlink(elsewhere, installed("chords"));
  ASSERT_TRUE(remove("chords", root()).has_value());
  // symlink_status confirms the link itself is gone, while its target keeps its file.
  EXPECT_FALSE(fs::exists(fs::symlink_status(installed("chords"))));
  EXPECT_EQ(read_file(elsewhere / "keep.txt"), "keep");
}

}  // namespace
}  // namespace tonvel_pkg
