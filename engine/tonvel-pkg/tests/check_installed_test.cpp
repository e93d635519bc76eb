/*
 * Tests check_installed, which inspects a project root and returns either a list of Problem
 * records (package name and message) or one error string that stands for the whole run. The
 * fixture first uses install to install scales 1.0.0 and chords 1.2.0, where chords requires
 * scales ^1.0.0. Each test then tampers with the installed folders, their MANIFEST.sha256 or
 * tonvel.lock, and compares the exact problems reported. Where the files of one folder may come in
 * any order, the test sorts before comparing; otherwise the comparison also fixes the order of the
 * report.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <fmt/format.h>

#include "support/manifest.hpp"
#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_pkg/check_installed.hpp"
#include "tonvel_pkg/install.hpp"
#include "tonvel_pkg/lock.hpp"

namespace tonvel_pkg {

// Found by GoogleTest through argument-dependent lookup, so it lives in the
// record's own namespace.
void PrintTo(const Problem& p, std::ostream* out) { *out << "{" << p.package << ": " << p.message << "}"; }

namespace {

namespace fs = std::filesystem;
using testing::manifest_json;
using tonvel_testing::TempDir;
using tonvel_testing::write_file;

Package installed_package(std::string_view name, std::string_view version, std::string_view dependencies = "{}") {
  Package p;
  const std::string json = manifest_json(name, version, dependencies);
  // value() throws if the manifest does not parse, so manifest_json must produce valid JSON.
  p.manifest = Manifest::parse(json).value();
  p.files = {{"package.json", json}, {"src/main.tonvel", "let x = 1\n"}};
  // Sixty-four hex characters, the length of a SHA-256 digest in hex.
  p.sha256 = std::string(64, 'a');
  return p;
}

class CheckInstalledTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // force is false and the root is empty, so both installs must succeed; a failed ASSERT here
    // stops the test.
    ASSERT_TRUE(install(installed_package("scales", "1.0.0"), root(), false).has_value());
    ASSERT_TRUE(install(installed_package("chords", "1.2.0", R"({"scales": "^1.0.0"})"), root(), false).has_value());
  }
  const fs::path& root() const { return dir_.path(); }
  // Installed packages live under root/packages/<name>.
  fs::path installed(std::string_view name) const { return root() / "packages" / std::string(name); }

  std::vector<Problem> problems() {
    std::expected<std::vector<Problem>, std::string> found = check_installed(root());
    // A whole-run error is recorded as a failure and treated as no problems.
    EXPECT_TRUE(found.has_value()) << found.error();
    return found.value_or(std::vector<Problem>{});
  }

  TempDir dir_;
};

// A root with no packages folder and no lock has nothing to report.
TEST(CheckInstalled, AnEmptyProjectHasNoProblems) {
  TempDir dir;
  std::expected<std::vector<Problem>, std::string> found = check_installed(dir.path());
  ASSERT_TRUE(found.has_value()) << found.error();
  EXPECT_TRUE(found->empty());
}

TEST_F(CheckInstalledTest, AFreshInstallationIsInOrder) {
  // Hidden folders (staging, old copies) and plain files are not packages.
  write_file(root() / "packages/.cache/x", "x");
  write_file(root() / "packages/notes", "x");
  EXPECT_EQ(problems(), std::vector<Problem>{});
}

TEST_F(CheckInstalledTest, ChangedFilesAreFound) {
  write_file(installed("chords") / "src/main.tonvel", "edited");
  write_file(installed("chords") / "src/added.tonvel", "new");
  fs::remove(installed("scales") / "src/main.tonvel");
  // The symbolic link produces two problems, a link and a missing regular file, both shown below.
  fs::create_symlink("/etc/hostname", installed("scales") / "src/main.tonvel");
  // Files of one folder come in the order the system lists them.
  std::vector<Problem> found = problems();
  std::sort(found.begin(), found.end(), [](const Problem& a, const Problem& b) {
    return std::tie(a.package, a.message) < std::tie(b.package, b.message);
  });
  EXPECT_EQ(found, (std::vector<Problem>{
                            {"chords", "'src/added.tonvel' is not part of the package"},
                            {"chords", "'src/main.tonvel' was modified after installation"},
                            {"scales", "'src/main.tonvel' is a symbolic link"},
                            {"scales", "'src/main.tonvel' is missing"},
                        }));
}

TEST_F(CheckInstalledTest, AMissingListMakesEveryFileForeign) {
  // Without the list of hashes, every file in the folder, package.json included, is reported as
  // foreign.
  fs::remove(installed("scales") / "MANIFEST.sha256");
  std::vector<Problem> found = problems();
  std::sort(found.begin(), found.end(), [](const Problem& a, const Problem& b) { return a.message < b.message; });
  EXPECT_EQ(found, (std::vector<Problem>{{"scales", "'package.json' is not part of the package"},
                                         {"scales", "'src/main.tonvel' is not part of the package"}}));
}

TEST_F(CheckInstalledTest, LockAndFoldersDisagree) {
  // A folder renamed by hand, and a lock entry whose version changed.
  fs::rename(installed("scales"), installed("other"));
  Lock lock = Lock::read(root()).value();
  // packages[0] is chords because the lock is kept in name order.
  lock.packages[0].version = "0.9.0";
  ASSERT_TRUE(lock.write(root()).has_value());
  // scales is not reported as missing: its manifest is found in the folder named other, so chords'
  // requirement still holds.
  EXPECT_EQ(problems(), (std::vector<Problem>{
                            {"chords", "tonvel.lock records 0.9.0 but 1.2.0 is installed"},
                            {"other", "the folder is named 'other' but the package is 'scales'"},
                        }));
  fs::remove_all(installed("other"));
  // A folder with only a package.json has no MANIFEST.sha256 and is not in the lock. In this
  // unsorted list, folder problems come by folder name, then lock entries with no folder, then
  // unmet requirements.
  write_file(installed("copied/package.json"), manifest_json("copied", "1.0.0"));
  EXPECT_EQ(problems(), (std::vector<Problem>{
                            {"chords", "tonvel.lock records 0.9.0 but 1.2.0 is installed"},
                            {"copied", "'package.json' is not part of the package"},
                            {"copied", "installed but not recorded in tonvel.lock"},
                            {"scales", "recorded in tonvel.lock but not installed"},
                            {"chords", "needs 'scales' ^1.0.0, which is not installed"},
                        }));
}

TEST_F(CheckInstalledTest, RequirementsBetweenInstalledPackages) {
  // force replaces scales and updates its lock entry, so only the caret requirement fails: 2.0.0
  // is outside ^1.0.0.
  ASSERT_TRUE(install(installed_package("scales", "2.0.0"), root(), true).has_value());
  EXPECT_EQ(problems(), (std::vector<Problem>{{"chords", "needs 'scales' ^1.0.0 but 2.0.0 is installed"}}));
}

TEST_F(CheckInstalledTest, UnreadableManifests) {
  write_file(installed("chords") / "package.json", "{");
  fs::remove(installed("scales") / "package.json");
  std::vector<Problem> found = problems();
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].package, "chords");
  EXPECT_TRUE(found[0].message.starts_with("unreadable manifest: package.json: ")) << found[0].message;
  // The manifest's package name cannot be read, so each lock entry below also counts as not
  // installed.
  EXPECT_EQ(found[1], (Problem{"scales", "unreadable manifest: No such file or directory"}));
  EXPECT_EQ(found[2], (Problem{"chords", "recorded in tonvel.lock but not installed"}));
  EXPECT_EQ(found[3], (Problem{"scales", "recorded in tonvel.lock but not installed"}));
}

TEST_F(CheckInstalledTest, ANamedPipeCountsAsModifiedAndDoesNotStallTheCheck) {
  fs::remove(installed("chords") / "src/main.tonvel");
  // A FIFO opened for reading blocks until a writer appears; the test returns only if the check
  // does not wait on it.
  ASSERT_EQ(::mkfifo((installed("chords") / "src/main.tonvel").c_str(), 0644), 0);
  EXPECT_EQ(problems(), (std::vector<Problem>{{"chords", "'src/main.tonvel' was modified after installation"}}));
}

TEST_F(CheckInstalledTest, AMalformedLockIsTheWholeAnswer) {
  // A lock whose top level is an array makes the whole check fail, with no problem list.
  write_file(root() / "tonvel.lock", "[]");
  std::expected<std::vector<Problem>, std::string> found = check_installed(root());
  ASSERT_FALSE(found.has_value());
  EXPECT_TRUE(found.error().starts_with("tonvel.lock: ")) << found.error();
}

}  // namespace
}  // namespace tonvel_pkg
