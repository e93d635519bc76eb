/*
 * Tests package reading through two paths: Bundle::read on a FileNode snapshot, and
 * Bundle::read_from straight from the folder. Most tests run both and compare them, including
 * where their warnings or errors differ: a missing folder, links that stay inside the package,
 * nesting depth and assets named outside the package. The remaining tests cover the helpers
 * read_regular_file, is_safe_relative_path and is_inside, and the defaults of a bundle built in
 * memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_project/bundle.hpp"

namespace {

using namespace tonvel_project;
using namespace tonvel_project::testing;
namespace fs = std::filesystem;

using Bundle = TonvelProjectBundle;

// Both readers over one folder: the snapshot a window opens, and the folder
// read straight from disk.
std::expected<Bundle, ProjectError> read_wrapper(const fs::path& p) { return Bundle::read(*FileNode::snapshot(p)); }

// The check is an exact string match against any entry of read_warnings.
bool has_warning(const Bundle& b, const std::string& w) {
  return std::find(b.read_warnings.begin(), b.read_warnings.end(), w) != b.read_warnings.end();
}

TEST(BundleRead, MinimalPackageWithBothReaders) {
  TempDir dir;
  make_package(dir.path());
  // Both readers take a path, so one loop checks that each gives the same minimal bundle.
  for (auto read : {read_wrapper, Bundle::read_from}) {
    auto b = read(dir.path());
    ASSERT_TRUE(b) << b.error().error_description();
    EXPECT_EQ(b->studio, StudioState{});
    EXPECT_TRUE(b->instruments.empty());
    EXPECT_TRUE(b->read_warnings.empty());
    EXPECT_FALSE(b->migrated_from_format);
    EXPECT_EQ(b->main_source(), "composition \"x\" {}\n");
    EXPECT_EQ(b->keys_as_read, (std::set<std::string>{"src/main.tonvel"}));
    EXPECT_EQ(*read(dir.path()), *b);  // reading twice gives equal bundles
  }
}

TEST(BundleRead, Failures) {
  TempDir dir;
  write_file(dir / "plain.txt", "x");
  fs::create_directory(dir / "empty");
  write_file(dir / "nomain/project.json", manifest_json());
  write_file(dir / "nomain/src/other.tonvel", "x");
  write_file(dir / "lib/project.json", manifest_json("lib/main.tonvel"));
  write_file(dir / "dots/project.json", manifest_json("src/../x.tonvel"));
  write_file(dir / "big/project.json", manifest_json());
  // The main source is one byte over the bound, and that is reported as a missing main source
  // rather than TooLarge.
  write_file(dir / "big/src/main.tonvel", std::string(Bundle::kMaxSourceBytes + 1, 'a'));
  // A folder named project.json counts as no manifest.
  fs::create_directories(dir / "manifestdir/project.json");
  struct Case {
    std::string folder;
    ProjectError wrapper_error;
    ProjectError folder_error;
  };
  const Case cases[] = {
      {"plain.txt", ProjectError::not_a_bundle("plain.txt"), ProjectError::not_a_bundle("plain.txt")},
      {"missing", ProjectError::not_a_bundle("document"), ProjectError::not_a_bundle("missing")},
      {"empty", ProjectError::manifest_missing(), ProjectError::manifest_missing()},
      {"manifestdir", ProjectError::manifest_missing(), ProjectError::manifest_missing()},
      {"nomain", ProjectError::main_source_missing("src/main.tonvel"), ProjectError::main_source_missing("src/main.tonvel")},
      {"lib", ProjectError::unsafe_path("lib/main.tonvel"), ProjectError::unsafe_path("lib/main.tonvel")},
      {"dots", ProjectError::unsafe_path("src/../x.tonvel"), ProjectError::unsafe_path("src/../x.tonvel")},
      {"big", ProjectError::main_source_missing("src/main.tonvel"), ProjectError::main_source_missing("src/main.tonvel")},
  };
  for (const auto& c : cases) {
    auto snapshot = FileNode::snapshot(dir / c.folder);
    // A failed snapshot is passed on as a null node, so read must handle null.
    auto w = Bundle::read(snapshot ? *snapshot : nullptr);
    ASSERT_FALSE(w) << c.folder;
    EXPECT_EQ(w.error(), c.wrapper_error) << c.folder;
    auto f = Bundle::read_from(dir / c.folder);
    ASSERT_FALSE(f) << c.folder;
    EXPECT_EQ(f.error(), c.folder_error) << c.folder;
  }
}

TEST(BundleRead, SkipsWhatCannotBeUsed) {
  TempDir dir;
  const fs::path p = dir / "p.tonvelproject";
  make_package(p);
  write_file(p / "src/.hidden.tonvel", "h");
  write_file(p / "src/.git/x.tonvel", "h");
  write_file(p / "src/notes.md", "n");
  // An upper-case extension, hidden entries, a hidden folder and other extensions are all left out
  // without a warning.
  write_file(p / "src/LOUD.TONVEL", "l");
  // A file of exactly kMaxSourceBytes is read. One byte more is skipped with a warning.
  write_file(p / "src/exact.tonvel", std::string(Bundle::kMaxSourceBytes, 'a'));
  write_file(p / "src/a/c.tonvel", std::string(Bundle::kMaxSourceBytes + 1, 'a'));
  write_file(p / "src/b.tonvel", "bad \xff\xfe utf-8");
  write_file(p / "src/parts/bass.tonvel", "bass");
  write_file(p / "instruments/pad.tonvelinstrument", "pad");
  write_file(p / "instruments/pad.tonvel", "not an instrument");
  fs::create_directory_symlink("/usr", p / "src/escape.tonvel");
  fs::create_symlink(p / "src/parts/bass.tonvel", p / "src/inside.tonvel");
  // A link without the source extension is skipped silently. The linked-to bass.tonvel is still
  // read through its own path.
  fs::create_symlink(p / "src/parts/bass.tonvel", p / "src/inside.txt");

  auto w = read_wrapper(p);
  ASSERT_TRUE(w);
  // The three sources are main.tonvel, exact.tonvel and parts/bass.tonvel.
  EXPECT_EQ(w->sources.size(), 3u);
  EXPECT_TRUE(w->sources.contains("src/exact.tonvel"));
  EXPECT_EQ(w->sources.at("src/parts/bass.tonvel"), "bass");
  EXPECT_EQ(w->instruments, (std::map<std::string, std::string>{{"instruments/pad.tonvelinstrument", "pad"}}));
  // Sorted, depth first: src/a/c.tonvel before src/b.tonvel; links with the
  // extension are warned even when they point inside.
  EXPECT_EQ(w->read_warnings, (std::vector<std::string>{"Skipped src/a/c.tonvel: larger than 4 MiB.",
                                                         "Skipped src/b.tonvel: not valid UTF-8.",
                                                         "Skipped src/escape.tonvel: it points outside the project.",
                                                         "Skipped src/inside.tonvel: it points outside the project."}));

  auto f = Bundle::read_from(p);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->sources, w->sources);
  EXPECT_EQ(f->instruments, w->instruments);
  // The folder reader warns only the link that leads out.
  EXPECT_EQ(f->read_warnings.size(), 3u);
  EXPECT_TRUE(has_warning(*f, "Skipped src/escape.tonvel: it points outside the project."));
  EXPECT_FALSE(has_warning(*f, "Skipped src/inside.tonvel: it points outside the project."));
}

TEST(BundleRead, WrapperWalkStopsBelowFifteenFolders) {
  TempDir dir;
  make_package(dir.path());
  std::string fifteen = "src", sixteen = "src";
  // The snapshot reader takes sources fifteen folders below src but drops the sixteenth level
  // without a warning. read_from has no such limit.
  for (int i = 0; i < 15; ++i) fifteen += "/d";
  for (int i = 0; i < 16; ++i) sixteen += "/e";
  write_file(dir / (fifteen + "/deep.tonvel"), "ok");
  write_file(dir / (sixteen + "/deeper.tonvel"), "ignored");
  auto w = read_wrapper(dir.path());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->sources.contains(fifteen + "/deep.tonvel"));
  EXPECT_FALSE(w->sources.contains(sixteen + "/deeper.tonvel"));
  EXPECT_TRUE(w->read_warnings.empty());
  EXPECT_TRUE(Bundle::read_from(dir.path())->sources.contains(sixteen + "/deeper.tonvel"));
}

TEST(BundleRead, StudioAndAssets) {
  TempDir dir;
  make_package(dir.path());
  write_file(dir / "project.json",
             manifest_json("src/main.tonvel",
                           R"([{"file": "present.wav", "originalName": "P.WAV", "sha256": "x", "bytes": 1},
                               {"file": "gone.wav", "originalName": "G.WAV", "sha256": "x", "bytes": 1},
                               {"file": "../../etc/passwd", "originalName": "E", "sha256": "x", "bytes": 1}])"));
  write_file(dir / "assets/present.wav", "1");
  write_file(dir / "studio.json", "not json");

  auto w = read_wrapper(dir.path());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->studio, StudioState{});
  // The snapshot reader reports the escaping asset as missing, while read_from reports that it
  // points outside. Both readers keep all three entries in the manifest.
  EXPECT_EQ(w->read_warnings, (std::vector<std::string>{"studio.json could not be read; the studio state was reset.",
                                                         "Asset G.WAV is missing (assets/gone.wav).",
                                                         "Asset E is missing (assets/../../etc/passwd)."}));
  auto f = Bundle::read_from(dir.path());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->read_warnings,
            (std::vector<std::string>{
                "studio.json could not be read; the studio state was reset (the file is kept until the next save).",
                "Asset G.WAV is missing (assets/gone.wav).", "Asset E points outside the project and is ignored."}));
  EXPECT_EQ(f->manifest.assets.size(), 3u);

  // A studio.json with one key reads. Every other key takes its default.
  write_file(dir / "studio.json", R"({"metronome": true})");
  EXPECT_TRUE(read_wrapper(dir.path())->studio.metronome);
  fs::remove(dir / "studio.json");
  // A missing studio.json gives no warning, so only the two asset warnings remain.
  EXPECT_EQ(read_wrapper(dir.path())->read_warnings.size(), 2u);
}

TEST(BundleRead, MigratedManifestIsReported) {
  TempDir dir;
  make_package(dir.path());
  write_file(dir / "project.json", R"({"format": 1, "id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "name": "Old",
                                       "entry": "src/main.tonvel", "created": 0, "modified": 0})");
  EXPECT_EQ(read_wrapper(dir.path())->migrated_from_format, 1);
}

// The whole-file reader holds every read to its bound (a file of exactly the
// bound is read) and refuses links and folders.
TEST(ReadRegularFile, BoundLinksAndFolders) {
  TempDir dir;
  write_file(dir / "four", "abcd");
  // A file exactly at the bound is read and a bound one byte short fails. With no bound given, the
  // four bytes read.
  EXPECT_EQ(read_regular_file(dir / "four", 4).value_or("failed"), "abcd");
  EXPECT_FALSE(read_regular_file(dir / "four", 3).has_value());
  EXPECT_EQ(read_regular_file(dir / "four").value_or("failed"), "abcd");
  fs::create_symlink(dir / "four", dir / "link");
  // A link is refused even when it leads to a regular file.
  EXPECT_FALSE(read_regular_file(dir / "link").has_value());
  const auto folder = read_regular_file(dir.path());
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "not a regular file");
}

TEST(SafeRelativePath, Rules) {
  struct Case {
    std::string path;
    bool safe;
  };
  const Case cases[] = {
      {"src/main.tonvel", true},
      {"src", false},
      {"src/", false},
      {"src//main.tonvel", false},
      {"./src/main.tonvel", false},
      {"src/./main.tonvel", false},
      {"src/../main.tonvel", false},
      {"src\\main.tonvel", false},
      {"/src/main.tonvel", false},
      {"~/src/main.tonvel", false},
      {"src/a\tb.tonvel", false},
      {"src/a\x7f.tonvel", false},
      {"src/\xc2\x85.tonvel", true},  // U+0085 is allowed
      {"src/\xff.tonvel", false},
      {"src/" + std::string(508, 'a'), true},
      {"src/" + std::string(509, 'a'), false},
      {"instruments/x.tonvelinstrument", false},
      {"Src/main.tonvel", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Bundle::is_safe_relative_path(c.path, {"src"}), c.safe) << c.path;
  // The second argument lists the allowed top folders. Adding "instruments" makes this path
  // acceptable.
  EXPECT_TRUE(Bundle::is_safe_relative_path("instruments/x.tonvelinstrument", {"src", "instruments"}));
}

TEST(IsInside, ResolvesLinksAndComparesWholeComponents) {
  TempDir dir;
  fs::create_directories(dir / "pkg/src");
  fs::create_directories(dir / "pkg2");
  fs::create_directory_symlink(dir / "pkg2", dir / "pkg/src/away");
  EXPECT_TRUE(Bundle::is_inside(dir / "pkg/src/x.tonvel", dir / "pkg"));
  EXPECT_TRUE(Bundle::is_inside(dir / "pkg", dir / "pkg"));
  // ".." that stays inside is accepted, and so is a trailing slash on the root.
  EXPECT_TRUE(Bundle::is_inside(dir / "pkg/src/../src/x", dir / "pkg/"));
  EXPECT_FALSE(Bundle::is_inside(dir / "pkg2/x", dir / "pkg"));
  // Links are resolved before comparing, so a path through a link to a sibling folder is outside.
  EXPECT_FALSE(Bundle::is_inside(dir / "pkg/src/away/x", dir / "pkg"));
  // ".." that climbs above the root is outside even though the path starts with the root.
  EXPECT_FALSE(Bundle::is_inside(dir / "pkg/../x", dir / "pkg"));
}

TEST(NewBundle, OneSourceAndDefaults) {
  Bundle b("Song", "composition \"Song\" {}", "ZUPH Tonvel 1.0");
  EXPECT_EQ(b.manifest.format, 2);
  EXPECT_EQ(b.manifest.main, "src/main.tonvel");
  EXPECT_EQ(b.manifest.created, b.manifest.modified);
  EXPECT_EQ(b.sources.size(), 1u);
  EXPECT_EQ(b.main_source(), "composition \"Song\" {}");
  // Two new bundles get different ids.
  EXPECT_NE(Bundle("Song", "", "").manifest.id, b.manifest.id);
  b.set_main_source("changed");
  EXPECT_EQ(b.sources.at("src/main.tonvel"), "changed");
  b.manifest.main = "src/other.tonvel";
  // main_source returns an empty string when the manifest names a key absent from sources.
  EXPECT_EQ(b.main_source(), "");
}

}  // namespace
