/*
 * Checks ModuleSource and write_atomic. ModuleSource maps a dotted module name to a .tonvel path
 * under a base folder, and load returns the text from the overlays of unsaved texts, from project
 * files under the root, or from packages/<first part>/src. Files that link out of the project,
 * exceed kMaxModuleBytes, are not valid UTF-8 or are not regular files give no text. unreadable
 * then reports the path and the reason for a file that exists but could not be loaded.
 * write_atomic writes a whole file, refuses to replace one unless told to, and leaves no other
 * file in the folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tonvel_driver/module_source.hpp"
#include "tonvel_driver/write_atomic.hpp"
#include "tonvel_testing/project_folder.hpp"

namespace tonvel_driver {
namespace {

namespace fs = std::filesystem;
using tonvel_semantics::modules::Unreadable;

TEST(ModuleSourcePaths, BaseFolderAndModulePath) {
  // The base folder is the parent of the main path; a bare name or a file directly under / gives
  // an empty folder.
  EXPECT_EQ(ModuleSource::base_folder("src/main.tonvel"), "src");
  EXPECT_EQ(ModuleSource::base_folder("main"), "");
  EXPECT_EQ(ModuleSource::base_folder("/main.tonvel"), "");
  EXPECT_EQ(ModuleSource::base_folder("/abs/main.tonvel"), "/abs");

  std::map<std::string, std::string> overlays;
  std::optional<fs::path> root;
  ModuleSource in_src("src", overlays, root);
  ModuleSource at_top("", overlays, root);
  // Dots become folder separators and .tonvel is appended; an empty base folder adds no leading
  // separator.
  EXPECT_EQ(in_src.module_path("a.b"), "src/a/b.tonvel");
  EXPECT_EQ(at_top.module_path("a.b"), "a/b.tonvel");
  // Empty names, empty parts, a hyphen or the bytes of the last case all give no path.
  for (std::string_view bad : {"", "a.b-c", "a..b", ".a", "a.", "caf\xC3\xA9"}) {
    EXPECT_EQ(in_src.module_path(bad), std::nullopt) << bad;
  }
}

TEST(ModuleSourcePaths, OverlayWinsWithoutRoot) {
  std::map<std::string, std::string> overlays{{"src/a/b.tonvel", "unsaved"}};
  std::optional<fs::path> root;
  ModuleSource modules("src", overlays, root);
  // With no root only the overlays answer, keyed by the full path including the base folder.
  EXPECT_EQ(modules.load("a.b"), "unsaved");
  EXPECT_EQ(modules.load("a.c"), std::nullopt);
}

class ModuleSourceTest : public tonvel_testing::ProjectFolder {};

TEST_F(ModuleSourceTest, ProjectFileThenPackage) {
  write("src/lib/util.tonvel", "project");
  write("packages/music/src/chords.tonvel", "package");
  std::map<std::string, std::string> overlays{{"src/lib/other.tonvel", "overlay"}};
  std::optional<fs::path> root = root_;
  ModuleSource modules("src", overlays, root);
  EXPECT_EQ(modules.load("lib.util"), "project");
  EXPECT_EQ(modules.load("lib.other"), "overlay");
  // The first part names the package and the rest is the path under its src folder, so
  // music.chords reads packages/music/src/chords.tonvel; the bare name music has no file in it.
  EXPECT_EQ(modules.load("music.chords"), "package");
  EXPECT_EQ(modules.load("music"), std::nullopt);
}

TEST_F(ModuleSourceTest, LinksOutOfTheProjectAreNotProjectFiles) {
  fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "x.tonvel") << "secret";
  write("project/packages/music/src/chords.tonvel", "package");
  fs::create_directories(root_ / "project/src/music");
  // Two links out of the root: one at the project path of music.chords, one with no package behind
  // it.
  fs::create_symlink(outside / "x.tonvel", root_ / "project/src/music/chords.tonvel");
  fs::create_symlink(outside / "x.tonvel", root_ / "project/src/leak.tonvel");
  std::map<std::string, std::string> overlays;
  std::optional<fs::path> root = root_ / "project";
  ModuleSource modules("src", overlays, root);
  // The link is skipped and the name tried as a package import.
  EXPECT_EQ(modules.load("music.chords"), "package");
  // leak has only the outside link and no package, so nothing loads.
  EXPECT_EQ(modules.load("leak"), std::nullopt);
}

TEST_F(ModuleSourceTest, SizeLimitIsInclusiveAndTextMustBeUtf8) {
  // One file exactly at the limit and one a byte over it; the limit is inclusive.
  write("a.tonvel", std::string(kMaxModuleBytes, 'x'));
  write("b.tonvel", std::string(kMaxModuleBytes + 1, 'x'));
  // The byte in this text makes the file invalid UTF-8.
  write("c.tonvel", "bad \xFF byte");
  std::map<std::string, std::string> overlays;
  std::optional<fs::path> root = root_;
  ModuleSource modules("", overlays, root);
  EXPECT_EQ(modules.load("a").value_or("").size(), kMaxModuleBytes);
  EXPECT_EQ(modules.load("b"), std::nullopt);
  EXPECT_EQ(modules.load("c"), std::nullopt);
  // A module that loaded reports no reason.
  EXPECT_EQ(modules.unreadable("a"), std::nullopt);
  EXPECT_EQ(modules.unreadable("b"), (Unreadable{"b.tonvel", "larger than 4 MiB"}));
  EXPECT_EQ(modules.unreadable("c"), (Unreadable{"c.tonvel", "not valid UTF-8 text"}));
}

// A module whose file is there but cannot be read says why, under the name
// the user knows it by; a missing one, or one that links out of the
// project, has no reason to give.
TEST_F(ModuleSourceTest, UnreadableModulesSayWhy) {
  write("src/locked.tonvel", "fn f() {\n}\n");
  // With no permissions the owner can't read the file; the shut folder gets the same, so the file
  // inside it can't be reached.
  fs::permissions(root_ / "src/locked.tonvel", fs::perms::none);
  fs::create_directories(root_ / "src/shut");
  write("src/shut/in.tonvel", "fn g() {\n}\n");
  fs::permissions(root_ / "src/shut", fs::perms::none);
  // A link to itself, which the system refuses to resolve with a too-many-links error.
  fs::create_symlink(root_ / "src/loop.tonvel", root_ / "src/loop.tonvel");
  write("packages/music/src/chords/bad.tonvel", "bad \xFF byte");
  fs::create_directories(root_ / "outside");
  write("outside/x.tonvel", "secret");
  fs::create_symlink(root_ / "outside/x.tonvel", root_ / "src/leak.tonvel");
  std::map<std::string, std::string> overlays;
  std::optional<fs::path> root = root_;
  ModuleSource modules("src", overlays, root);
  // Permissions do not hold the superuser back.
  const bool privileged = ::geteuid() == 0;
  struct Case {
    const char* module;
    std::optional<Unreadable> why;
  };
  const Case cases[] = {
      {"locked", privileged ? std::nullopt : std::optional(Unreadable{"src/locked.tonvel", "Permission denied"})},
      {"shut.in", privileged ? std::nullopt : std::optional(Unreadable{"src/shut/in.tonvel", "Permission denied"})},
      {"loop", Unreadable{"src/loop.tonvel", "Too many levels of symbolic links"}},
      {"music.chords.bad", Unreadable{"packages/music/src/chords/bad.tonvel", "not valid UTF-8 text"}},
      {"missing", std::nullopt},
      {"leak", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> text = modules.load(c.module);
    // Only a case expecting no reason may load when running as root, and then it is skipped; for
    // every other case the load must fail.
    if (!c.why && privileged && text) continue;
    EXPECT_EQ(text, std::nullopt) << c.module;
    EXPECT_EQ(modules.unreadable(c.module), c.why) << c.module;
  }
  // Gives the folder its access back, since a folder with no permissions can't be entered to
  // delete what it holds.
  fs::permissions(root_ / "src/shut", fs::perms::owner_all);
}

TEST_F(ModuleSourceTest, APipeOrAFolderIsNoModule) {
  // A named pipe: opening one for reading blocks until a writer opens it.
  ASSERT_EQ(::mkfifo((root_ / "pipe.tonvel").c_str(), 0600), 0);
  fs::create_directories(root_ / "folder.tonvel");
  std::map<std::string, std::string> overlays;
  std::optional<fs::path> root = root_;
  ModuleSource modules("", overlays, root);
  // Answered at once: the pipe is never waited on.
  EXPECT_EQ(modules.load("pipe"), std::nullopt);
  EXPECT_EQ(modules.load("folder"), std::nullopt);
  EXPECT_EQ(modules.unreadable("pipe"), (Unreadable{"pipe.tonvel", "not a regular file"}));
  // A folder reports the system's message, a pipe the module loader's own.
  EXPECT_EQ(modules.unreadable("folder"), (Unreadable{"folder.tonvel", "Is a directory"}));
}

class WriteAtomicTest : public tonvel_testing::ProjectFolder {};

TEST_F(WriteAtomicTest, RefusesToReplaceUnlessAsked) {
  fs::path file = root_ / "out.mid";
  write("out.mid", "old");
  // Without the replace flag an existing file is an error and keeps its old content.
  std::expected<void, std::string> r = write_atomic(file, "new", false);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), file.string() + " already exists");
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  ASSERT_TRUE(write_atomic(file, "new whole", true).has_value());
  std::ifstream again(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "new whole");
  // root_ / ".." has no file name part, so there is nothing to write to.
  EXPECT_EQ(write_atomic(root_ / "..", "x", true).error(), "the path has no file name");
  // The parent folder doesn't exist, so the write fails with a message starting "cannot write ".
  EXPECT_TRUE(write_atomic(root_ / "missing/x.mid", "x", false).error().starts_with("cannot write "));
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tonvel_driver
