// A file read from disk is taken at the length it had when opened: what it
// grows by is never read, and a file that shrinks fails the read.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "file/file_bytes.hpp"
#include "support/raw_pcm.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_render::file {
namespace {

std::vector<uint8_t> counting_bytes(size_t count) {
  std::vector<uint8_t> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(i);
  return out;
}

TEST(DiskBytes, ReadsAtTheLengthOfTheOpenedFile) {
  tonvel_testing::TempDir dir;
  const auto path = dir / "grows.bin";
  testing::write_bytes(path, counting_bytes(100));
  auto file = tonvel_base::RegularFile::open(path);
  ASSERT_TRUE(file.has_value());
  DiskBytes disk(*file);
  ASSERT_EQ(disk.size(), 100u);

  std::array<uint8_t, 100> scratch{};
  auto piece = disk.read(90, 10, scratch.data());
  ASSERT_TRUE(piece.has_value());
  EXPECT_EQ(std::vector<uint8_t>(piece->begin(), piece->end()),
            std::vector<uint8_t>({90, 91, 92, 93, 94, 95, 96, 97, 98, 99}));

  // Bytes appended after the open are past the end of what is read.
  std::ofstream(path, std::ios::binary | std::ios::app) << "more";
  FileByteStream stream(disk, 60);
  EXPECT_EQ(*stream.read(scratch.data(), scratch.size()), 40u);
  EXPECT_EQ(scratch[39], 99);
  EXPECT_EQ(*stream.read(scratch.data(), scratch.size()), 0u);

  std::filesystem::resize_file(path, 50);
  EXPECT_TRUE(disk.read(0, 50, scratch.data()).has_value());
  EXPECT_FALSE(disk.failure().has_value());
  auto cut = disk.read(40, 20, scratch.data());
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error(), "the file became shorter while it was read");
  EXPECT_EQ(disk.failure(), cut.error());
}

TEST(DiskBytes, SmallAndLargeReadsAnywhereGiveTheFilesBytes) {
  tonvel_testing::TempDir dir;
  const auto path = dir / "long.bin";
  std::vector<uint8_t> bytes(200000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  testing::write_bytes(path, bytes);
  auto file = tonvel_base::RegularFile::open(path);
  ASSERT_TRUE(file.has_value());
  DiskBytes disk(*file);
  // Header-sized reads walking forward, across the end of what was read
  // ahead, back to an earlier place, and up to the last byte; and sample
  // reads between them.
  const std::pair<uint64_t, size_t> reads[] = {
      {0, 12},     {12, 8},    {20, 26},     {65530, 12}, {100, 5000}, {65536, 8},
      {40, 8},     {131070, 4}, {150000, 50000}, {199992, 8}, {199999, 1}, {3, 64}};
  std::vector<uint8_t> scratch(50000);
  for (const auto& [offset, count] : reads) {
    auto got = disk.read(offset, count, scratch.data());
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(std::equal(got->begin(), got->end(), bytes.begin() + static_cast<ptrdiff_t>(offset)))
        << offset << " + " << count;
    EXPECT_EQ(got->size(), count);
  }
}

}  // namespace
}  // namespace tonvel_render::file
