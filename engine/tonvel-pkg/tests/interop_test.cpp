// The package file against GNU tar and coreutils' sha256sum: tar lists and
// extracts what we pack, we read what tar packs in ustar format, and
// sha256sum accepts our MANIFEST.sha256.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <fmt/format.h>

#include "support/run_tool.hpp"
#include "support/manifest.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_pkg/archive.hpp"
#include "tonvel_pkg/package.hpp"

namespace tonvel_pkg {
namespace {

namespace fs = std::filesystem;
using testing::manifest_json;
using tonvel_testing::read_file;
using testing::run_tool;
using tonvel_testing::TempDir;
using tonvel_testing::write_file;

// A package folder with a long path that needs the ustar prefix field and
// files of sizes around the block size.
const archive::FileMap& sample_files() {
  // Built once, and every test gets the same map. The long path is 4 + 70 + 1 + 60 + 7 = 142
  // bytes, so it must use the prefix field. The sizes 512, 513 and 0 need one, two and no data
  // blocks.
  static const archive::FileMap files{
      {"package.json", manifest_json("chords", "1.2.0")},
      {"README.md", "# Chords\n"},
      {"src/main.tonvel", "let x = 1\n"},
      {"src/block.tonvel", std::string(512, 'b')},
      {"src/" + std::string(70, 'd') + "/" + std::string(60, 'e') + ".tonvel", std::string(513, 'c')},
      {"docs/empty.md", ""},
  };
  return files;
}

void lay_out(const fs::path& folder, const archive::FileMap& files) {
  for (const auto& [path, bytes] : files) write_file(folder / path, bytes);
}

class InteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any nonzero exit from tar --version skips the fixture and every test in it.
    if (run_tool({"tar", "--version"}, dir_.path()).exit_code != 0) GTEST_SKIP() << "GNU tar is not installed";
    lay_out(dir_.path() / "chords", sample_files());
    // pack reads the laid-out folder and returns the archive bytes; they are also saved to disk
    // for tar.
    std::expected<std::string, std::string> bytes = pack(dir_.path() / "chords");
    ASSERT_TRUE(bytes.has_value()) << bytes.error();
    packed_ = *bytes;
    write_file(dir_.path() / "chords.tonvelpkg", packed_);
  }
  TempDir dir_;
  std::string packed_;
};

TEST_F(InteropTest, TarListsNamesSizesAndModes) {
  // --numeric-owner makes tar print owner and group as numbers, so the check below expects 0/0.
  const testing::ToolRun list = run_tool({"tar", "--numeric-owner", "-tvf", "chords.tonvelpkg"}, dir_.path());
  ASSERT_EQ(list.exit_code, 0) << list.output;
  std::map<std::string, std::pair<std::string, std::size_t>> listed;
  std::istringstream lines(list.output);
  for (std::string line; std::getline(lines, line);) {
    // "-rw-r--r-- 0/0  5 1970-01-01 00:00 src/main.tonvel"
    std::istringstream fields(line);
    std::string mode, owner, date, time, name;
    std::size_t size = 0;
    // Splitting on whitespace works because no sample name contains a space.
    fields >> mode >> owner >> size >> date >> time >> name;
    EXPECT_EQ(owner, "0/0") << line;
    listed[name] = {mode, size};
  }
  archive::FileMap expected = sample_files();
  // pack adds MANIFEST.sha256; its size is not compared because its content is computed.
  expected["MANIFEST.sha256"] = "";
  ASSERT_EQ(listed.size(), expected.size()) << list.output;
  for (const auto& [path, bytes] : expected) {
    ASSERT_TRUE(listed.contains(path)) << path;
    EXPECT_EQ(listed[path].first, "-rw-r--r--") << path;
    if (path != "MANIFEST.sha256") {
      EXPECT_EQ(listed[path].second, bytes.size()) << path;
    }
  }
}

TEST_F(InteropTest, TarExtractsIdenticalBytesAndSha256sumAcceptsTheList) {
  fs::create_directory(dir_.path() / "out");
  // The archive path is relative to the out folder, which is the working directory.
  const testing::ToolRun extract = run_tool({"tar", "-xf", "../chords.tonvelpkg"}, dir_.path() / "out");
  ASSERT_EQ(extract.exit_code, 0) << extract.output;
  for (const auto& [path, bytes] : sample_files()) EXPECT_EQ(read_file(dir_.path() / "out" / path), bytes) << path;

  // --strict makes sha256sum fail on any malformed line of the list.
  const testing::ToolRun check = run_tool({"sha256sum", "--strict", "-c", "MANIFEST.sha256"}, dir_.path() / "out");
  EXPECT_EQ(check.exit_code, 0) << check.output;
  // One output line per sample file, so the list names exactly the packed files and not itself.
  EXPECT_EQ(std::count(check.output.begin(), check.output.end(), '\n'),
            static_cast<std::ptrdiff_t>(sample_files().size()))
      << check.output;
}

TEST_F(InteropTest, WeReadWhatTarWritesAsUstar) {
  // The folders give folder entries too, which are skipped.
  const testing::ToolRun create = run_tool(
      {"tar", "--format=ustar", "-cf", "../by-tar.tar", "package.json", "README.md", "src", "docs"},
      dir_.path() / "chords");
  ASSERT_EQ(create.exit_code, 0) << create.output;
  const std::string by_tar = read_file(dir_.path() / "by-tar.tar");
  // tar pads to its record size; reading stops at the first zero block.
  std::expected<archive::FileMap, std::string> files = archive::read(by_tar);
  ASSERT_TRUE(files.has_value()) << files.error();
  EXPECT_EQ(*files, sample_files());
}

TEST_F(InteropTest, LinksAndClimbingPathsFromTarAreRefused) {
  fs::create_symlink("main.tonvel", dir_.path() / "chords/src/link.tonvel");
  // tar stores the second name of a hard-linked file as a link entry to the first.
  fs::create_hard_link(dir_.path() / "chords/README.md", dir_.path() / "chords/README.hard");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"tar", "--format=ustar", "-cf", "../t.tar", "src/link.tonvel"},
       "'src/link.tonvel' is a link; packages may not contain links"},
      {{"tar", "--format=ustar", "-cf", "../t.tar", "README.md", "README.hard"},
       "'README.hard' is a link; packages may not contain links"},
      {{"tar", "--format=ustar", "--absolute-names", "-cf", "../t.tar", "package.json", "../chords/README.md"},
       "'../chords/README.md' is not allowed in a package"},
  };
  for (const Case& c : cases) {
    const testing::ToolRun create = run_tool(c.args, dir_.path() / "chords");
    ASSERT_EQ(create.exit_code, 0) << create.output;
    // Each case overwrites t.tar, so the read sees only that case's archive.
    std::expected<archive::FileMap, std::string> files = archive::read(read_file(dir_.path() / "t.tar"));
    // An unexpected success yields an empty string, which fails the comparison.
    EXPECT_EQ(files ? std::string() : files.error(), c.error);
  }
}

}  // namespace
}  // namespace tonvel_pkg
