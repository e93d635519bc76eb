/*
 * Tests pack, which turns a package folder into archive bytes, and verify, which checks those
 * bytes against the MANIFEST.sha256 list inside them and returns a Package. PackTest lays out a
 * minimal valid folder: a package.json plus one module in src/. Each test then spoils or extends
 * that folder and either expects a specific pack error or packs and verifies in one step. The
 * Verify test builds archives directly with archive::write, so the list can be made to disagree
 * with the files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <fmt/format.h>

#include "support/manifest.hpp"
#include "tonvel_base/sha256.hpp"
#include "tonvel_pkg/package.hpp"
#include "tonvel_pkg/sha256_manifest.hpp"
#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_pkg {
namespace {

namespace fs = std::filesystem;
using tonvel_base::sha256::sha256_hex;
using testing::manifest_json;
using tonvel_testing::TempDir;
using tonvel_testing::write_file;

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(folder() / "package.json", manifest_json("chords", "1.2.0"));
    write_file(folder() / "src/main.tonvel", "let x = 1\n");
  }
  fs::path folder() const { return dir_.path() / "chords"; }

  std::string pack_error() {
    std::expected<std::string, std::string> bytes = pack(folder());
    EXPECT_FALSE(bytes.has_value());
    return bytes ? std::string() : bytes.error();
  }

  // On any failure the expectation records it and an empty Package is returned. Later checks then
  // fail instead of value() throwing.
  Package packed_and_verified() {
    std::expected<std::string, std::string> bytes = pack(folder());
    EXPECT_TRUE(bytes.has_value()) << bytes.error();
    std::expected<Package, std::string> package = verify(bytes.value_or(""));
    EXPECT_TRUE(package.has_value()) << package.error();
    return package.value_or(Package{});
  }

  TempDir dir_;
};

// Names beginning with a dot are left out at every level, including whole folders such as .git. An
// existing MANIFEST.sha256 is not carried into p.files either. The expected paths are in sorted
// order, which is how p.files iterates.
TEST_F(PackTest, HiddenNamesAndAnOldListAreLeftOut) {
  write_file(folder() / ".git/config", "x");
  write_file(folder() / ".DS_Store", "x");
  write_file(folder() / "src/.hidden.tonvel", "x");
  write_file(folder() / "MANIFEST.sha256", "stale\n");
  write_file(folder() / "docs/guide.md", "# Guide\n");
  const Package p = packed_and_verified();
  EXPECT_EQ(p.manifest.name, "chords");
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : p.files) paths.push_back(path);
  EXPECT_EQ(paths, (std::vector<std::string>{"docs/guide.md", "package.json", "src/main.tonvel"}));
}

// Packing again after changing the file's modification time and permissions must give identical
// bytes, so neither is recorded in the archive. verify's sha256 is the hash of the whole archive,
// not of any single member.
TEST_F(PackTest, PackingIsDeterministicAndVerifyHashesTheWholeFile) {
  std::expected<std::string, std::string> first = pack(folder());
  ASSERT_TRUE(first.has_value()) << first.error();
  fs::last_write_time(folder() / "src/main.tonvel", fs::file_time_type::clock::now() - std::chrono::hours(5));
  fs::permissions(folder() / "src/main.tonvel", fs::perms::owner_read);
  std::expected<std::string, std::string> second = pack(folder());
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(*first, *second);
  std::expected<Package, std::string> p = verify(*first);
  ASSERT_TRUE(p.has_value()) << p.error();
  EXPECT_EQ(p->sha256, sha256_hex(*first));
}

// Top-level files are refused unless they are documentation. 4 << 20 is 4194304 bytes, so one byte
// more fails. "src/1/.../8" is nine directories deep (src plus 1 to 8) and fails even with no file
// in it. A link fails whether it points at a file or a folder.
TEST_F(PackTest, FolderProblems) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> spoil;
    std::string error;
  } cases[] = {
      {"file at the top", [](const fs::path& f) { write_file(f / "notes.txt", "x"); },
       "'notes.txt' is not allowed in a package (sources go in src/, examples/ or tests/; documentation in docs/ or "
       "README/LICENSE files)"},
      {"no module", [](const fs::path& f) { fs::remove_all(f / "src"); write_file(f / "docs/a.md", ""); },
       "package 'chords' has no module in src/"},
      {"no manifest", [](const fs::path& f) { fs::remove(f / "package.json"); }, "the directory has no package.json"},
      {"bad manifest", [](const fs::path& f) { write_file(f / "package.json", manifest_json("Chords", "1.0.0")); },
       "package.json: 'Chords' is not a valid package name (lower-case letters, digits and _, starting with a "
       "letter; not 'std' or 'src')"},
      {"invalid UTF-8", [](const fs::path& f) { write_file(f / "examples/e.tonvel", "\xff"); },
       "'examples/e.tonvel' is not valid UTF-8"},
      {"symbolic link", [](const fs::path& f) { fs::create_symlink("main.tonvel", f / "src/link.tonvel"); },
       "'src/link.tonvel' is a symbolic link; packages may not contain links"},
      {"link to a folder", [](const fs::path& f) { fs::create_directory_symlink("/etc", f / "src/etc"); },
       "'src/etc' is a symbolic link; packages may not contain links"},
      {"too large", [](const fs::path& f) { write_file(f / "src/big.tonvel", std::string((4 << 20) + 1, 'x')); },
       "'src/big.tonvel' is larger than 4 MiB"},
      {"nested nine deep", [](const fs::path& f) { fs::create_directories(f / "src/1/2/3/4/5/6/7/8"); },
       "the package directory is nested too deeply"},
  };
  // Each case rebuilds the baseline folder with SetUp, and remove_all clears it at the end, so one
  // case's spoil never reaches the next.
  for (const Case& c : cases) {
    SetUp();
    c.spoil(folder());
    EXPECT_EQ(pack_error(), c.error) << c.name;
    fs::remove_all(folder());
  }
}

// Eight directory levels (src, then 1 to 7) are accepted, as is a file of exactly 4194304 bytes.
TEST_F(PackTest, EightLevelsDeepAndExactly4MiBAreFine) {
  write_file(folder() / "src/1/2/3/4/5/6/7/deep.tonvel", "x");
  write_file(folder() / "src/big.tonvel", std::string(4 << 20, 'x'));
  const Package p = packed_and_verified();
  EXPECT_TRUE(p.files.contains("src/1/2/3/4/5/6/7/deep.tonvel"));
}

// Opening a FIFO for reading blocks until a writer appears, so the type must be checked before any
// read. This message names the path unquoted, followed by a colon.
TEST_F(PackTest, ANamedPipeIsReportedNotWaitedFor) {
  ASSERT_EQ(::mkfifo((folder() / "src/pipe.tonvel").c_str(), 0644), 0);
  EXPECT_EQ(pack_error(), "src/pipe.tonvel: not a regular file");
}

// The archive of a file map with the given MANIFEST.sha256.
std::string with_list(archive::FileMap files, std::string list) {
  // Assigning under kManifestFile replaces any list already in the map. value() throws if write
  // fails, which aborts the test.
  files[std::string(archive::kManifestFile)] = std::move(list);
  return archive::write(files).value();
}

// Each case breaks one link between the files and the list, and each expects its own message.
TEST(Verify, EveryFileMustMatchItsList) {
  const archive::FileMap files{{"package.json", manifest_json("chords", "1.0.0")}, {"src/a.tonvel", "a"}};
  const std::string list = archive::manifest_text(files);
  const std::string a_line = sha256_hex("a") + "  src/a.tonvel\n";
  const std::string json_line = sha256_hex(files.at("package.json")) + "  package.json\n";

  // Upper-case digits are read but never equal a computed hash.
  std::string upper_a_line = sha256_hex("a");
  for (char& ch : upper_a_line) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  upper_a_line += "  src/a.tonvel\n";

  std::string tampered = with_list(files, list);
  // The length argument of 4 makes find include the three zero bytes, which a C-string search
  // would stop before. The first match is taken as the stored content of src/a.tonvel. Changing it
  // to 'b' leaves the list untouched, so only the hash comparison can notice.
  const std::size_t data = tampered.find("a\0\0\0", 0, 4);
  ASSERT_NE(data, std::string::npos);
  tampered[data] = 'b';

  archive::FileMap without_json = files;
  without_json.erase("package.json");
  // docs/a.md keeps a second file in the archive while src/ has no module.
  archive::FileMap without_src{{"package.json", files.at("package.json")}, {"docs/a.md", ""}};

  struct Case {
    std::string name;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"tampered data", tampered, "'src/a.tonvel' does not match its recorded hash: the package was modified or damaged"},
      {"no list", archive::write(files).value(), "the package has no MANIFEST.sha256"},
      {"list not text", with_list(files, "\xff"), "MANIFEST.sha256 is not text"},
      {"unlisted file", with_list(files, json_line), "'src/a.tonvel' is not listed in MANIFEST.sha256"},
      {"listed twice", with_list(files, list + a_line), "MANIFEST.sha256 has a malformed or repeated line"},
      {"listed but missing", with_list(files, list + sha256_hex("") + "  src/gone.tonvel\n"),
       "'src/gone.tonvel' is listed in MANIFEST.sha256 but missing from the package"},
      {"upper-case hash", with_list(files, json_line + upper_a_line),
       "'src/a.tonvel' does not match its recorded hash: the package was modified or damaged"},
      {"no manifest", with_list(without_json, archive::manifest_text(without_json)), "the package has no package.json"},
      {"no module", with_list(without_src, archive::manifest_text(without_src)), "package 'chords' has no module in src/"},
      {"not an archive", std::string(1000, 'x'), "not a package archive (bad length)"},
  };
  // A successful verify maps to an empty string, which never equals an expected error.
  for (const Case& c : cases) {
    std::expected<Package, std::string> p = verify(c.bytes);
    EXPECT_EQ(p ? std::string() : p.error(), c.error) << c.name;
  }
  // With the untouched list the archive verifies, and p.files equals the input map, so
  // MANIFEST.sha256 itself is not among the returned files.
  std::expected<Package, std::string> p = verify(with_list(files, list));
  ASSERT_TRUE(p.has_value()) << p.error();
  EXPECT_EQ(p->files, files);
}

}  // namespace
}  // namespace tonvel_pkg
