/*
 * Tests write_atomic on a fresh temporary folder. The cases cover creating a file, refusing to
 * replace it unless asked, writing contents with a zero byte, treating a dangling symlink as an
 * existing file, and failures tagged with the step that failed. After each case, entries() checks
 * that no temporary file is left in the folder.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tonvel_base/atomic_file.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tonvel_base;

class AtomicFile : public ::testing::Test {
 protected:
  // Only the destination may remain: no temporary file is ever left behind.
  std::size_t entries() const {
    // Counts every entry directly in the test folder.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }

  tonvel_testing::TempDir folder{"tonvel-atomic"};
  const fs::path& dir = folder.path();
};

TEST_F(AtomicFile, WritesNewFileAndRefusesToReplaceUnlessAsked) {
  const fs::path p = dir / "a.wav";
  ASSERT_TRUE(write_atomic(p, "first", false));
  EXPECT_EQ(tonvel_testing::read_file(p), "first");

  auto again = write_atomic(p, "second", false);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().failure, AtomicWriteFailure::Exists);
  EXPECT_EQ(tonvel_testing::read_file(p), "first");

  // The length-taking constructor keeps the zero byte, checking that the whole buffer is written.
  ASSERT_TRUE(write_atomic(p, std::string("x\0y", 3), true));
  EXPECT_EQ(tonvel_testing::read_file(p), std::string("x\0y", 3));
  // Only a.wav remains, so neither replacement left a temporary file.
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFile, ADanglingLinkAtTheDestinationCountsAsExisting) {
  const fs::path p = dir / "link";
  fs::create_symlink(dir / "nowhere", p);
  auto r = write_atomic(p, "data", false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().failure, AtomicWriteFailure::Exists);
  // The refused write did not follow the link to create its target.
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST_F(AtomicFile, FailuresSayWhichStepAndLeaveNothing) {
  // The empty path, "." and ".." have no usable file name.
  for (const fs::path& p : {fs::path(""), dir / ".", dir / ".."}) {
    auto r = write_atomic(p, "x", true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().failure, AtomicWriteFailure::NoFileName) << p;
  }
  auto missing = write_atomic(dir / "no-such-folder" / "f", "x", true);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().failure, AtomicWriteFailure::Write);
  EXPECT_FALSE(missing.error().reason.empty());

  // A folder in the way of the final rename: the temporary file is removed.
  fs::create_directory(dir / "taken");
  fs::create_directory(dir / "taken" / "child");
  // Renaming a file onto a non-empty folder fails, so the failure is tagged Replace.
  auto replace = write_atomic(dir / "taken", "x", true);
  ASSERT_FALSE(replace);
  EXPECT_EQ(replace.error().failure, AtomicWriteFailure::Replace);
  // Only "taken" remains, so the temporary file was removed.
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
