/*
 * Tests module_file, which maps a package name and a dotted module name to a .tonvel file under
 * packages/<package>/src/ in a root, and path_within, which decides whether one path lies inside
 * another. SetUp creates one module inside a package and one file outside it, so a directory link
 * can be aimed there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tonvel_pkg/module_file.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_pkg/path_within.hpp"

namespace tonvel_pkg {
namespace {

namespace fs = std::filesystem;

class ModuleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "packages/music/src/chords");
    std::ofstream(root_ / "packages/music/src/chords/major.tonvel") << "x";
    fs::create_directories(root_ / "outside/chords");
    std::ofstream(root_ / "outside/chords/minor.tonvel") << "y";
  }
  tonvel_testing::TempDir dir_{"tonvel-pkg"};
  const fs::path& root_ = dir_.path();
};

TEST_F(ModuleFileTest, FindsAnExistingModule) {
  EXPECT_EQ(module_file(root_, "music", "chords.major"), root_ / "packages/music/src/chords/major.tonvel");
}

// Each pair fails for its own reason: a doubled dot, an empty module name, a hyphen, an upper-case
// package, a file that exists only in the outside folder, and a leading dot.
TEST_F(ModuleFileTest, RefusesBadNamesAndMissingFiles) {
  for (auto [package, module] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"music", "chords..major"}, {"music", ""}, {"music", "chords.ma-jor"},
           {"Music", "chords.major"}, {"music", "chords.minor"}, {"music", ".chords"}}) {
    EXPECT_EQ(module_file(root_, package, module), std::nullopt) << package << " " << module;
  }
}

// The link target really holds minor.tonvel. A null result therefore means the resolved location
// is checked against the source folder, not only the spelled path.
TEST_F(ModuleFileTest, ALinkCannotLeadOutOfTheSourceFolder) {
  fs::create_directory_symlink(root_ / "outside/chords", root_ / "packages/music/src/ext");
  EXPECT_EQ(module_file(root_, "music", "ext.minor"), std::nullopt);
}

// Containment compares whole components: /p/ab is not inside /p/a even though its text starts the
// same way. A path counts as inside itself, and every absolute path is inside /.
TEST(PathWithin, ComparesWholeComponents) {
  EXPECT_TRUE(path_within("/p/a/x", "/p/a"));
  EXPECT_TRUE(path_within("/p/a", "/p/a"));
  EXPECT_FALSE(path_within("/p/ab", "/p/a"));
  EXPECT_FALSE(path_within("/p", "/p/a"));
  EXPECT_TRUE(path_within("/p", "/"));
}

}  // namespace
}  // namespace tonvel_pkg
