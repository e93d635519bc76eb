/*
 * Tests how project folders are placed and how the backup store names, lists, skips, prunes and
 * loads its files. ProjectLocations puts the caches and backups of a project in folders named by
 * the uppercase text of its identifier, under given roots or under roots taken from the
 * environment. BackupStore writes each save as a compact JSON file named by its time in whole
 * milliseconds. A save with unchanged content writes nothing. Each written save prunes the folder
 * to the newest `keep` backups, listed newest first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "tonvel_project/testing/package_layout.hpp"
#include "tonvel_project/locations.hpp"

namespace {

using namespace tonvel_project;
using namespace tonvel_project::testing;
namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Parsed from lowercase text, while every expected folder name below is uppercase.
const Uuid kId = *Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");

TEST(ProjectLocations, RootsAndDefaults) {
  ProjectLocations given(kId, fs::path("/r1"), fs::path("/r2"));
  EXPECT_EQ(given.caches, fs::path("/r1/projects/0F8FAD5B-D9CB-469F-A165-70867728950E"));
  EXPECT_EQ(given.backups, fs::path("/r2/Backups/0F8FAD5B-D9CB-469F-A165-70867728950E"));

  ::setenv("XDG_CACHE_HOME", "/xdg/cache", 1);
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  ::setenv("HOME", "/home/someone", 1);
  // An absolute XDG_CACHE_HOME is used as is; the relative XDG_DATA_HOME is ignored, so the
  // backups fall back to HOME/.local/share.
  ProjectLocations defaults(kId);
  EXPECT_EQ(defaults.caches, fs::path("/xdg/cache/ai.quillet.zuph.tonvel/projects/0F8FAD5B-D9CB-469F-A165-70867728950E"));
  EXPECT_EQ(defaults.backups,
            fs::path("/home/someone/.local/share/ZUPH Tonvel/Backups/0F8FAD5B-D9CB-469F-A165-70867728950E"));
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("XDG_DATA_HOME");
}

// A count below one is raised to one, so a save always keeps at least the backup it just wrote.
TEST(BackupStore, KeepIsAtLeastOne) {
  EXPECT_EQ(BackupStore("/b", 0).keep(), 1);
  EXPECT_EQ(BackupStore("/b", -4).keep(), 1);
  EXPECT_EQ(BackupStore("/b", 1).keep(), 1);
  EXPECT_EQ(BackupStore("/b", 20).keep(), 20);
}

TEST(BackupStore, NamesAreRoundedMilliseconds) {
  TempDir dir;
  BackupStore store(dir / "b", 20);
  struct Case {
    Instant at;
    const char* name;
  };
  // Halves round away from zero: 12.5 ms gives 13 and -2.5 ms gives -3, while 12.4 ms gives 12.
  const Case cases[] = {{Instant{nanoseconds{12'400'000}}, "12.json"},
                        {Instant{nanoseconds{12'600'000}}, "13.json"},
                        {Instant{nanoseconds{12'500'000}}, "13.json"},
                        {Instant{milliseconds{1000}}, "1000.json"},
                        {Instant{nanoseconds{-2'500'000}}, "-3.json"}};
  int n = 0;
  for (const auto& c : cases) {
    // Each save gets different content through n, so none is skipped as identical.
    auto entry = store.save({{"src/main.tonvel", std::to_string(n++)}}, c.at);
    ASSERT_TRUE(entry && *entry);
    EXPECT_EQ((*entry)->url.filename(), c.name);
    EXPECT_EQ((*entry)->date, c.at);  // the entry keeps the exact time
  }
}

TEST(BackupStore, SkipsIdenticalContentAndPrunes) {
  TempDir dir;
  BackupStore store(dir / "b", 3);
  const BackupStore::Sources sources{{"src/main.tonvel", "a/b"}, {"src/x.tonvel", "x"}};
  auto first = store.save(sources, Instant{milliseconds{1000}});
  ASSERT_TRUE(first && *first);
  // Keys are sorted and written on one line, and "/" is escaped as "\/".
  EXPECT_EQ(read_file((*first)->url), R"({"src\/main.tonvel":"a\/b","src\/x.tonvel":"x"})");
  // Identical content at a later time succeeds but returns no entry and adds no file.
  auto same = store.save(sources, Instant{milliseconds{2000}});
  ASSERT_TRUE(same);
  EXPECT_FALSE(*same);
  EXPECT_EQ(store.list().size(), 1u);
  EXPECT_EQ(*store.load(**first), sources);

  // With keep 3, six backups are reduced to 3004, 3003 and 3002, newest first; 1000 is pruned.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(store.save({{"src/main.tonvel", std::to_string(i)}}, Instant{milliseconds{3000 + i}}));
  }
  const auto entries = store.list();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].url.filename(), "3004.json");
  EXPECT_EQ(entries[2].url.filename(), "3002.json");
}

TEST(BackupStore, ListsOnlyBackupNames) {
  TempDir dir;
  BackupStore store(dir.path(), 1);
  // Only an integer with at most one sign, followed by a lowercase ".json", counts as a backup
  // name, so "+17.json" and "-3.json" are the only ones kept.
  for (const char* name : {"notes.txt", "abc.json", "12.5.json", ".json", "+-3.json", "+17.json", "-3.json", "5.JSON"}) {
    write_file(dir / name, "{}");
  }
  const auto entries = store.list();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].url.filename(), "+17.json");
  EXPECT_EQ(entries[0].date, Instant{milliseconds{17}});
  EXPECT_EQ(entries[1].date, Instant{milliseconds{-3}});
  // Saving prunes backups only: the other files stay.
  ASSERT_TRUE(store.save({{"src/a.tonvel", "a"}}, Instant{milliseconds{100}}));
  EXPECT_EQ(store.list().size(), 1u);
  EXPECT_TRUE(fs::exists(dir / "notes.txt"));
  EXPECT_TRUE(fs::exists(dir / "12.5.json"));
  // A folder that does not exist lists as empty rather than failing.
  EXPECT_TRUE(BackupStore(dir / "missing", 1).list().empty());
  write_file(dir / "200.json", "[1]");
  // 200.json is now the newest, so it comes first; a JSON array is not a sources object, so
  // loading it fails.
  EXPECT_FALSE(store.load(store.list().front()));
}

}  // namespace
