// The bounded whole-file reader: what it reads, where it stops, and that a
// named pipe cannot stall it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tonvel_base/read_file.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using tonvel_base::Links;
using tonvel_base::read_whole_file;
using tonvel_base::ReadStep;
using tonvel_base::RegularFile;

// Each test gets a fresh temporary directory; write() creates files in it, and / builds paths
// below it.
class ReadWholeFile : public ::testing::Test {
 protected:
  tonvel_testing::TempDir dir_{"tonvel-read"};
};

// The bound is inclusive: a file exactly at the bound is read, and one byte more gives TooLarge
// with EFBIG. An empty file is read even with a bound of zero.
TEST_F(ReadWholeFile, ReadsUpToAndIncludingTheBound) {
  dir_.write("empty", "");
  dir_.write("four", std::string("a\0b\n", 4));
  EXPECT_EQ(read_whole_file(dir_ / "empty", 0).value(), "");
  EXPECT_EQ(read_whole_file(dir_ / "four", 4).value(), std::string("a\0b\n", 4));
  // A bound of SIZE_MAX reads the file unchanged.
  EXPECT_EQ(read_whole_file(dir_ / "four", SIZE_MAX).value(), std::string("a\0b\n", 4));
  for (std::size_t bound : {std::size_t{0}, std::size_t{3}}) {
    auto refused = read_whole_file(dir_ / "four", bound);
    ASSERT_FALSE(refused) << bound;
    EXPECT_EQ(refused.error().step, ReadStep::TooLarge);
    EXPECT_EQ(refused.error().error, EFBIG);
  }
  // Larger than one read chunk, exactly at the bound.
  const std::string big(200000, 'x');
  dir_.write("big", big);
  EXPECT_EQ(read_whole_file(dir_ / "big", big.size()).value(), big);
  // One byte below the file's size is refused even after many chunks have been read.
  EXPECT_EQ(read_whole_file(dir_ / "big", big.size() - 1).error().step, ReadStep::TooLarge);
}

// Each failure reports the step that failed and its errno.
TEST_F(ReadWholeFile, SaysWhichStepFailed) {
  auto missing = read_whole_file(dir_ / "missing", 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().step, ReadStep::Open);
  EXPECT_EQ(missing.error().error, ENOENT);

  fs::create_directory(dir_ / "folder");
  auto folder = read_whole_file(dir_ / "folder", 10);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().step, ReadStep::NotRegular);
  EXPECT_EQ(folder.error().error, EISDIR);

  // A character device is refused as NotRegular with EINVAL, while a directory gets EISDIR.
  auto device = read_whole_file("/dev/null", 10);
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error().step, ReadStep::NotRegular);
  EXPECT_EQ(device.error().error, EINVAL);
}

TEST_F(ReadWholeFile, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
  // The pipe has no writer.
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  // Without O_NONBLOCK the open itself would wait here forever.
  auto pipe = read_whole_file(dir_ / "pipe", 10);
  ASSERT_FALSE(pipe);
  EXPECT_EQ(pipe.error().step, ReadStep::NotRegular);
  EXPECT_EQ(pipe.error().error, EINVAL);
  // RegularFile::open refuses the pipe as well.
  EXPECT_FALSE(RegularFile::open(dir_ / "pipe"));
}

// With Links::Refuse the open itself fails with ELOOP, the POSIX result for a symlink opened with
// O_NOFOLLOW.
TEST_F(ReadWholeFile, LinksAreFollowedOnlyWhenAsked) {
  dir_.write("target", "text");
  fs::create_symlink(dir_ / "target", dir_ / "link");
  EXPECT_EQ(read_whole_file(dir_ / "link", 10, Links::Follow).value(), "text");
  auto refused = read_whole_file(dir_ / "link", 10, Links::Refuse);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().step, ReadStep::Open);
  EXPECT_EQ(refused.error().error, ELOOP);
}

// read_some advances a read position and returns 0 at end of file.
TEST_F(ReadWholeFile, RegularFileReadsInPieces) {
  dir_.write("f", "abcdef");
  auto file = RegularFile::open(dir_ / "f");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 6u);
  char piece[4];
  EXPECT_EQ(file->read_some(piece, sizeof piece), 4);
  EXPECT_EQ(std::string(piece, 4), "abcd");
  EXPECT_EQ(file->read_some(piece, sizeof piece), 2);
  EXPECT_EQ(file->read_some(piece, sizeof piece), 0);
  // Reads at an offset neither need nor move the read position.
  EXPECT_EQ(file->read_at(piece, 3, 2), 3);
  EXPECT_EQ(std::string(piece, 3), "cde");
  // From offset 5 only one byte remains, so a four-byte read returns 1.
  EXPECT_EQ(file->read_at(piece, sizeof piece, 5), 1);
  EXPECT_EQ(piece[0], 'f');
  EXPECT_EQ(file->read_at(piece, sizeof piece, 6), 0);
}

}  // namespace
