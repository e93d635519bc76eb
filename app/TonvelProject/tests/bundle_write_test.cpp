/*
 * Tests the writing side of a bundle. file_wrapper builds a FileNode tree, reusing nodes of a
 * previous snapshot for what the bundle does not describe. write puts the package on disk,
 * refusing bad keys before anything is created and replacing only changed files. import_asset
 * copies a file into assets under a name derived from its SHA-256. Several tests check that
 * entries the reader skipped, and paths reached through links, come through a save unchanged.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_project/bundle.hpp"

namespace {

using namespace tonvel_project;
using namespace tonvel_project::testing;
namespace fs = std::filesystem;
using Bundle = TonvelProjectBundle;
using tonvel_ir::overrides::StripOverride;

// A fixed instant in whole seconds, so it survives the manifest's date strings and compares equal
// after a round trip.
const Instant kNow{std::chrono::seconds{1'741'944'413}};

// at throws for a missing name, which fails the test.
const FileNode& child(const FileNode::Ptr& folder, const std::string& name) {
  return *folder->children().at(name);
}

TEST(FileWrapper, FreshSaveHasFiveChildren) {
  Bundle b("Song", "main", "ZUPH Tonvel 1.0");
  b.sources["src/a/b/c.tonvel"] = "deep";
  auto tree = b.file_wrapper(nullptr, kNow);
  ASSERT_TRUE(tree);
  std::vector<std::string> names;
  for (const auto& [name, node] : (*tree)->children()) names.push_back(name);
  // Children come back in name order. A fresh save writes all five entries, even when instruments
  // and assets are empty.
  EXPECT_EQ(names, (std::vector<std::string>{"assets", "instruments", "project.json", "src", "studio.json"}));
  EXPECT_TRUE(child(*tree, "instruments").children().empty());
  EXPECT_TRUE(child(*tree, "assets").is_folder());
  const auto& src = (*tree)->children().at("src");
  EXPECT_EQ(*child(src, "main.tonvel").contents(), "main");
  EXPECT_EQ(*child(src, "a").children().at("b")->children().at("c.tonvel")->contents(), "deep");

  // The written manifest has the save time; the bundle keeps its own.
  auto written = ManifestMigration::decode(*child(*tree, "project.json").contents());
  ASSERT_TRUE(written);
  EXPECT_EQ(written->manifest.modified, kNow);
  // file_wrapper puts the save time only into the written manifest. The bundle's own modified date
  // is unchanged.
  EXPECT_NE(b.manifest.modified, kNow);
  // studio.json is written even for a default state, printed in pretty form.
  EXPECT_NE(child(*tree, "studio.json").contents()->find("\"loopEnabled\": false"), std::string::npos);
}

TEST(FileWrapper, CarriesOverWhatTheBundleDoesNotDescribe) {
  TempDir dir;
  make_package(dir.path());
  write_file(dir / "assets/0123456789abcdef.wav", "RIFF");
  write_file(dir / "packages/x/readme", "r");
  write_file(dir / ".hidden", "h");
  // Under src/: entries that were not read as keys survive a save.
  write_file(dir / "src/.secret.tonvel", "hidden");
  write_file(dir / "src/notes.md", "notes");
  write_file(dir / "src/big.tonvel", std::string(Bundle::kMaxSourceBytes + 1, 'a'));
  write_file(dir / "src/old.tonvel", "old");
  fs::create_directory_symlink("/usr", dir / "src/x");

  auto previous = FileNode::snapshot(dir.path());
  ASSERT_TRUE(previous);
  auto b = Bundle::read(*previous);
  ASSERT_TRUE(b);
  b->sources.erase("src/old.tonvel");
  b->sources["src/new.tonvel"] = "new";
  auto tree = b->file_wrapper(*previous, kNow);
  ASSERT_TRUE(tree);
  for (const char* carried : {"assets", "packages", ".hidden"}) {
    // Comparing pointers shows that top-level entries the bundle does not describe are the very
    // nodes of the previous snapshot, not rebuilt ones.
    EXPECT_EQ((*tree)->children().at(carried), (*previous)->children().at(carried)) << carried;
  }
  const auto& src = (*tree)->children().at("src");
  // src is rebuilt because its sources changed.
  EXPECT_NE(src, (*previous)->children().at("src"));
  // Entries under src that were never read as keys keep their previous nodes.
  for (const char* kept : {".secret.tonvel", "notes.md", "big.tonvel", "x"}) {
    EXPECT_EQ(src->children().at(kept), (*previous)->children().at("src")->children().at(kept)) << kept;
  }
  // old.tonvel was read as a key, so erasing it from sources removes it from the tree.
  EXPECT_FALSE(src->children().contains("old.tonvel"));
  EXPECT_EQ(*child(src, "new.tonvel").contents(), "new");
}

TEST(Writers, RefuseUnsafeKeysAndAMissingMainBeforeWriting) {
  TempDir dir;
  struct Case {
    std::string key;
    bool instrument;
    ProjectError error;
  };
  const Case cases[] = {
      {"lib/x.tonvel", false, ProjectError::unsafe_path("lib/x.tonvel")},
      {"instruments/x.tonvelinstrument", false, ProjectError::unsafe_path("instruments/x.tonvelinstrument")},
      {"instruments/../x.tonvelinstrument", true, ProjectError::unsafe_path("instruments/../x.tonvelinstrument")},
      {"src/x.tonvel", true, ProjectError::unsafe_path("src/x.tonvel")},
  };
  for (const auto& c : cases) {
    Bundle b("Song", "main", "");
    (c.instrument ? b.instruments : b.sources)[c.key] = "x";
    auto tree = b.file_wrapper(nullptr, kNow);
    ASSERT_FALSE(tree);
    // file_wrapper and write fail with the same ProjectError, and write creates nothing on disk.
    EXPECT_EQ(std::get<ProjectError>(tree.error()), c.error);
    auto w = b.write(dir / "out.tonvelproject", kNow);
    ASSERT_FALSE(w);
    EXPECT_EQ(std::get<ProjectError>(w.error()), c.error);
    EXPECT_FALSE(fs::exists(dir / "out.tonvelproject"));
  }
  Bundle b("Song", "main", "");
  b.sources.clear();
  b.sources["src/other.tonvel"] = "x";
  EXPECT_EQ(std::get<ProjectError>(b.write(dir / "out.tonvelproject", kNow).error()),
            ProjectError::main_source_missing("src/main.tonvel"));
  // A missing main source is refused before the folder is made.
  EXPECT_TRUE(fs::is_empty(dir.path()));

  StudioState bad;
  bad.loop_start = std::numeric_limits<double>::infinity();
  Bundle c("Song", "main", "");
  c.studio = bad;
  // A non-finite loop start fails studio encoding and surfaces as EncodingError.
  EXPECT_TRUE(std::holds_alternative<EncodingError>(c.file_wrapper(nullptr, kNow).error()));
}

TEST(WriteToFolder, NewPackageRoundTripsWithNoStagingLeft) {
  TempDir dir;
  Bundle b("Song", "composition \"Song\" {}\n", "ZUPH Tonvel 1.0");
  b.sources["src/parts/bass.tonvel"] = "bass";
  b.instruments["instruments/pad.tonvelinstrument"] = "pad";
  b.studio.metronome = true;
  b.studio.overrides.strips = {StripOverride{"bass", -3.0}};
  // created is set an hour before the save to check that write keeps it as it is.
  b.manifest.created = kNow - std::chrono::hours(1);  // whole seconds, as written
  const fs::path p = dir / "Song.tonvelproject";
  ASSERT_TRUE(b.write(p, kNow));
  // Only the package folder remains next to it, with nothing left over from staging.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_directory(p / "assets"));

  auto back = Bundle::read_from(p);
  ASSERT_TRUE(back);
  Bundle expected = b;
  // The read-back bundle differs only in modified, which write sets to the save time.
  expected.manifest.modified = kNow;
  EXPECT_EQ(*back, expected);
  auto wrapped = Bundle::read(*FileNode::snapshot(p));
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(*wrapped, expected);
  EXPECT_NE(read_file(p / "studio.json").find("\"gain_db\": -3.0"), std::string::npos);
}

TEST(WriteToFolder, InPlaceTouchesOnlyWhatChanged) {
  TempDir dir;
  const fs::path p = dir / "p.tonvelproject";
  make_package(p);
  write_file(p / "src/old.tonvel", "old");
  write_file(p / "src/same.tonvel", "same");
  write_file(p / "src/readme.txt", "keep");
  write_file(p / "assets/0123456789abcdef.wav", "RIFF");
  auto b = Bundle::read_from(p);
  ASSERT_TRUE(b);
  struct stat before {};
  ::stat((p / "src/same.tonvel").c_str(), &before);
  struct stat asset_before {};
  ::stat((p / "assets/0123456789abcdef.wav").c_str(), &asset_before);

  b->sources.erase("src/old.tonvel");
  b->sources["src/main.tonvel"] = "changed";
  ASSERT_TRUE(b->write(p, kNow));
  EXPECT_FALSE(fs::exists(p / "src/old.tonvel"));
  EXPECT_EQ(read_file(p / "src/main.tonvel"), "changed");
  EXPECT_EQ(read_file(p / "src/readme.txt"), "keep");
  struct stat after {};
  ::stat((p / "src/same.tonvel").c_str(), &after);
  // An unchanged inode means the file was not replaced.
  EXPECT_EQ(before.st_ino, after.st_ino);  // unchanged bytes are not rewritten
  struct stat asset_after {};
  ::stat((p / "assets/0123456789abcdef.wav").c_str(), &asset_after);
  EXPECT_EQ(asset_before.st_ino, asset_after.st_ino);
  // The asset keeps its inode and modification time, so the save never touched it.
  EXPECT_EQ(asset_before.st_mtim.tv_nsec, asset_after.st_mtim.tv_nsec);
}

// Links, hidden files, foreign files, oversized and undecodable sources all
// survive a save byte for byte, and nothing outside the package is read,
// written or removed.
TEST(WriteToFolder, SafetyOfEverythingTheReaderSkipped) {
  TempDir dir;
  const fs::path outside = dir / "outside";
  write_file(outside / "victim.tonvel", "outside");
  write_file(outside / "sub/inner.tonvel", "outside too");
  const fs::path p = dir / "p.tonvelproject";
  make_package(p);
  fs::create_directory_symlink(outside, p / "src/x");
  fs::create_symlink(outside / "victim.tonvel", p / "src/link.tonvel");
  write_file(p / "src/.x.tonvel", "hidden");
  write_file(p / "src/notes.md", "notes");
  const std::string big(5 * 1024 * 1024, 'b');
  write_file(p / "src/big.tonvel", big);
  write_file(p / "src/bad.tonvel", "\xff\xfe");

  // The unary + turns the lambda into a function pointer so that both readers fit one initializer
  // list.
  for (auto read : {Bundle::read_from, +[](const fs::path& q) { return Bundle::read(*FileNode::snapshot(q)); }}) {
    auto b = read(p);
    ASSERT_TRUE(b);
    b->sources["src/main.tonvel"] = "saved";
    ASSERT_TRUE(b->write(p, kNow));
    EXPECT_TRUE(fs::is_symlink(p / "src/x"));
    EXPECT_TRUE(fs::is_symlink(p / "src/link.tonvel"));
    EXPECT_EQ(read_file(p / "src/.x.tonvel"), "hidden");
    EXPECT_EQ(read_file(p / "src/notes.md"), "notes");
    EXPECT_EQ(read_file(p / "src/big.tonvel"), big);
    EXPECT_EQ(read_file(p / "src/bad.tonvel"), "\xff\xfe");
    EXPECT_EQ(read_file(outside / "victim.tonvel"), "outside");
    EXPECT_EQ(read_file(outside / "sub/inner.tonvel"), "outside too");
  }
  // A key that would lead through the link is refused, not written outside.
  auto b = Bundle::read_from(p);
  // The key x leads through the directory link to outside.
  b->sources["src/x/victim.tonvel"] = "overwritten";
  auto w = b->write(p, kNow);
  ASSERT_FALSE(w);
  // The key passes the path rules, so the refusal comes from the file system as FileSystemError,
  // and the outside file keeps its bytes.
  EXPECT_TRUE(std::holds_alternative<FileSystemError>(w.error()));
  EXPECT_EQ(read_file(outside / "victim.tonvel"), "outside");
}

TEST(ImportAsset, StoresByContentOnce) {
  TempDir dir;
  write_file(dir / "in/Take 1.WAV", "abc");
  const fs::path p = dir / "p.tonvelproject";
  auto entry = Bundle::import_asset(dir / "in/Take 1.WAV", p);
  ASSERT_TRUE(entry);
  const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";  // SHA-256("abc")
  EXPECT_EQ(entry->sha256, digest);
  // The stored name is the first 16 hex digits of the digest plus the lower-cased extension.
  EXPECT_EQ(entry->file, digest.substr(0, 16) + ".wav");
  EXPECT_EQ(entry->original_name, "Take 1.WAV");
  EXPECT_EQ(entry->bytes, 3);
  EXPECT_EQ(read_file(p / "assets" / entry->file), "abc");
  struct stat first {};
  ::stat((p / "assets" / entry->file).c_str(), &first);

  auto again = Bundle::import_asset(dir / "in/Take 1.WAV", p);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *entry);
  struct stat second {};
  ::stat((p / "assets" / entry->file).c_str(), &second);
  // A second import of the same bytes finds the existing file and does not rewrite it, and assets
  // still holds one file.
  EXPECT_EQ(first.st_ino, second.st_ino);
  EXPECT_EQ(std::distance(fs::directory_iterator(p / "assets"), fs::directory_iterator()), 1);

  struct Case {
    std::string name;
    std::string suffix;
  };
  // The suffix keeps only letters and digits after the last dot, lower-cased, including É as é.
  // When none remain, no dot is added.
  const Case cases[] = {{"x.M p3!", ".mp3"}, {"noext", ""}, {"x.!!", ""}, {"Song.FLAC", ".flac"}, {"a.Év", ".év"}};
  for (const auto& c : cases) {
    write_file(dir / "in" / c.name, "abc");
    auto e = Bundle::import_asset(dir / "in" / c.name, p);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->file, digest.substr(0, 16) + c.suffix) << c.name;
  }
}

TEST(ImportAsset, RefusalsStoreNothing) {
  TempDir dir;
  const fs::path p = dir / "p.tonvelproject";
  write_file(dir / "four", "1234");
  // max_bytes lowers the limit for the test, and a file of exactly the limit is accepted.
  auto too_large = Bundle::import_asset(dir / "four", p, {.max_bytes = 3});
  ASSERT_FALSE(too_large);
  EXPECT_EQ(std::get<ProjectError>(too_large.error()), ProjectError::too_large("four"));
  EXPECT_TRUE(Bundle::import_asset(dir / "four", p, {.max_bytes = 4}));

  // The real limit: a sparse file of 2 GiB + 1 is refused before anything
  // is read; exactly 2 GiB would be accepted.
  const fs::path sparse = dir / "sparse.bin";
  write_file(sparse, "");
  // A sparse file tests the real limit without writing 2 GiB.
  fs::resize_file(sparse, Bundle::kMaxAssetBytes + 1);
  EXPECT_EQ(std::get<ProjectError>(Bundle::import_asset(sparse, p).error()), ProjectError::too_large("sparse.bin"));

  fs::create_directory(dir / "folder");
  // A folder and a missing path both fail as FileSystemError.
  EXPECT_TRUE(std::holds_alternative<FileSystemError>(Bundle::import_asset(dir / "folder", p).error()));
  EXPECT_TRUE(std::holds_alternative<FileSystemError>(Bundle::import_asset(dir / "missing", p).error()));
  // No dot-prefixed leftover remains in assets after the refusals.
  for (const auto& e : fs::directory_iterator(p / "assets")) EXPECT_FALSE(e.path().filename().string().starts_with("."));
}

}  // namespace
