/*
 * Tests Lock, the record of installed packages kept in <root>/tonvel.lock. Lock::read treats a
 * missing file as an empty lock of version 1 and otherwise parses JSON strictly: missing or
 * duplicate fields, wrong types and out-of-range numbers each give an error that carries line and
 * column. write always emits the same indented layout, with version 1 and the packages sorted by
 * name, and on failure leaves the old file and no temporary file. The tests pin that layout byte
 * for byte and the exact reader messages.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_pkg/lock.hpp"

namespace tonvel_pkg {
namespace {

using tonvel_testing::read_file;
using tonvel_testing::TempDir;
using tonvel_testing::write_file;

const std::string kHash(64, 'a');

// Writes the text as the lock file and returns the read error, recording a failure if the read
// succeeds.
std::string read_error(const TempDir& dir, std::string_view text) {
  write_file(dir.path() / "tonvel.lock", text);
  std::expected<Lock, std::string> lock = Lock::read(dir.path());
  EXPECT_FALSE(lock.has_value()) << text;
  return lock ? std::string() : lock.error();
}

TEST(Lock, MissingFileIsAnEmptyLockWrittenAsFourLines) {
  TempDir dir;
  std::expected<Lock, std::string> lock = Lock::read(dir.path());
  ASSERT_TRUE(lock.has_value()) << lock.error();
  EXPECT_EQ(lock->version, 1u);
  EXPECT_TRUE(lock->packages.empty());
  ASSERT_TRUE(lock->write(dir.path()).has_value());
  // The exact layout: four lines and a trailing newline.
  EXPECT_EQ(read_file(dir.path() / "tonvel.lock"), "{\n  \"version\": 1,\n  \"packages\": []\n}\n");
}

TEST(Lock, WrittenInNameOrderWithItsExactLayout) {
  TempDir dir;
  Lock lock;
  // Set to 7 but written as 1, as the expected text shows.
  lock.version = 7;
  lock.packages = {
      {"b\"q\tt", "2.0.0", kHash, {{"a", "^1.0.0"}, {"c", "*"}}},
      {"a", "1.0.0", kHash, {}},
      {"c\xc3\xa9/\x01", "0.1.0", kHash, {{"a", ">=1.0.0"}}},
  };
  ASSERT_TRUE(lock.write(dir.path()).has_value());
  const std::string expected = R"({
  "version": 1,
  "packages": [
    {
      "name": "a",
      "version": "1.0.0",
      "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
      "dependencies": {}
    },
    {
      "name": "b\"q\tt",
      "version": "2.0.0",
      "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
      "dependencies": {
        "a": "^1.0.0",
        "c": "*"
      }
    },
    {
      "name": "c)" "\xc3\xa9/\\u0001" R"(",
      "version": "0.1.0",
      "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
      "dependencies": {
        "a": ">=1.0.0"
      }
    }
  ]
}
)";
  EXPECT_EQ(read_file(dir.path() / "tonvel.lock"), expected);
  // The record keeps its own order.
  EXPECT_EQ(lock.packages[0].version, "2.0.0");

  std::expected<Lock, std::string> back = Lock::read(dir.path());
  ASSERT_TRUE(back.has_value()) << back.error();
  // Reading gives the packages in file order, which is name order.
  EXPECT_EQ(back->packages[0], lock.packages[1]);
  EXPECT_EQ(back->packages[1], lock.packages[0]);
  EXPECT_EQ(back->packages[2], lock.packages[2]);
}

TEST(Lock, ReadsAnyFormatVersionAndOptionalDependencies) {
  TempDir dir;
  write_file(dir.path() / "tonvel.lock",
             R"({"packages": [{"sha256": "x", "version": "1.0.0", "name": "a", "extra": null}], "version": 7})");
  std::expected<Lock, std::string> lock = Lock::read(dir.path());
  ASSERT_TRUE(lock.has_value()) << lock.error();
  EXPECT_EQ(lock->version, 7u);
  ASSERT_EQ(lock->packages.size(), 1u);
  EXPECT_TRUE(lock->packages[0].dependencies.empty());
  // 4294967295 is 2^32 - 1, the largest accepted version.
  write_file(dir.path() / "tonvel.lock", R"({"version": 4294967295, "packages": []})");
  EXPECT_TRUE(Lock::read(dir.path()).has_value());
}

TEST(Lock, StrictReader) {
  TempDir dir;
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"{\"version\": 1, \"packages\": [\n  {\"name\": \"a\", \"version\": \"1.0.0\"}\n]}",
       "tonvel.lock: missing field `sha256` at line 2 column 35"},
      {R"({"version": 1})", "tonvel.lock: missing field `packages` at line 1 column 14"},
      {R"({"version": 1, "version": 1, "packages": []})", "tonvel.lock: duplicate field `version` at line 1 column 24"},
      {R"({"version": 1, "packages": [{"name": "a", "name": "b", "version": "1", "sha256": "x"}]})",
       "tonvel.lock: duplicate field `name` at line 1 column 48"},
      {R"({"version": 1, "packages": [{"name": "a", "version": "1", "sha256": "x",)"
       R"( "dependencies": {"b": "*", "b": "^1.0.0"}}]})",
       "tonvel.lock: duplicate field `b` at line 1 column 103"},
      {R"({"version": -1, "packages": []})",
       "tonvel.lock: invalid value: number `-1`, expected a 32-bit unsigned integer at line 1 column 14"},
      {R"({"version": 4294967296, "packages": []})",
       "tonvel.lock: invalid value: number `4294967296`, expected a 32-bit unsigned integer at line 1 column 22"},
      {R"({"version": 1.0, "packages": []})",
       "tonvel.lock: invalid type: number `1.0`, expected a 32-bit unsigned integer at line 1 column 15"},
      {R"({"version": null, "packages": []})",
       "tonvel.lock: invalid type: null, expected a 32-bit unsigned integer at line 1 column 16"},
      {R"({"version": 1, "packages": [{"name": null, "version": "1", "sha256": "x"}]})",
       "tonvel.lock: invalid type: null, expected a string at line 1 column 41"},
      {R"({"version": 1, "packages": [{"name": "a", "version": "1", "sha256": "x", "dependencies": {"b": 1}}]})",
       "tonvel.lock: invalid type: number `1`, expected a string at line 1 column 96"},
      {"[]", "tonvel.lock: invalid type: sequence, expected struct Lock at line 1 column 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(dir, c.text), c.error) << c.text;
  // Only the prefix is pinned for malformed JSON.
  EXPECT_TRUE(read_error(dir, "{").starts_with("tonvel.lock: "));
}

TEST(Lock, UnreadableFileIsAnErrorAndAFailedWriteKeepsTheOldFile) {
  TempDir dir;
  // A directory named tonvel.lock makes both reading and writing fail.
  std::filesystem::create_directory(dir.path() / "tonvel.lock");
  std::expected<Lock, std::string> lock = Lock::read(dir.path());
  ASSERT_FALSE(lock.has_value());
  EXPECT_EQ(lock.error(), "tonvel.lock: Is a directory");
  std::expected<void, std::string> written = Lock{}.write(dir.path());
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().starts_with("tonvel.lock: ")) << written.error();
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "tonvel.lock"));
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace tonvel_pkg
