// Expanding folders into source files: order, hidden names, links, depth.

#include <gtest/gtest.h>

#include "program_run.hpp"
#include "tonvel_cli/collect_files.hpp"

namespace tonvel_cli::testing {
namespace {

namespace fs = std::filesystem;

class CollectFiles : public TempFolder {};

TEST_F(CollectFiles, SortedSkippingHiddenLinksAndOtherFiles) {
  for (const char* f : {"b.tonvel", "a.tonvel", ".hidden.tonvel", "notes.txt", "sub/c.tonvel", ".git/d.tonvel"}) {
    write(f, "");
  }
  fs::create_symlink(dir_ / "a.tonvel", dir_ / "link.tonvel");
  std::vector<fs::path> files;
  collect_tonvel_files(dir_, files, 0);
  EXPECT_EQ(files, (std::vector<fs::path>{dir_ / "a.tonvel", dir_ / "b.tonvel", dir_ / "sub/c.tonvel"}));

  // A file given directly must itself be a source.
  files.clear();
  collect_tonvel_files(dir_ / "notes.txt", files, 0);
  collect_tonvel_files(dir_ / "b.tonvel", files, 0);
  EXPECT_EQ(files, std::vector<fs::path>{dir_ / "b.tonvel"});
}

TEST_F(CollectFiles, NothingBelowTwelveLevels) {
  std::string deep;
  for (int level = 1; level <= 13; ++level) {
    deep += "d/";
    write(deep + "f.tonvel", "");
  }
  std::vector<fs::path> files;
  collect_tonvel_files(dir_, files, 0);
  // The file at level n sits n + 1 levels below the start; 11 folders deep
  // is the last one taken.
  EXPECT_EQ(files.size(), 11u);
}

}  // namespace
}  // namespace tonvel_cli::testing
