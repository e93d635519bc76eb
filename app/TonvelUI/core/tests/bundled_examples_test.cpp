// The shipped examples: the catalogue and its fallback to header comments,
// menu order and groups, plain names, and copies that never replace
// anything, on real folders.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tonvel_testing/temp_dir.hpp"
#include "tonvel_ui/core/bundled_examples.hpp"

namespace tonvel_ui::core {
namespace {

namespace fs = std::filesystem;
using tonvel_testing::TempDir;

// Builds an example with only file, title and category set: description and teaches are empty and
// the three numbers are zero.
BundledExample titled(std::string file, std::string title, std::string category) {
  return BundledExample{std::move(file), std::move(title), std::move(category), "", {}, 0.0, 0, 0};
}

// Reduces examples to their file names so an order check compares one vector.
std::vector<std::string> files_of(const std::vector<BundledExample>& examples) {
  std::vector<std::string> out;
  for (const auto& e : examples) out.push_back(e.file);
  return out;
}

// One catalogue entry with all eight keys; `replace` swaps in other text
// for the keys after "file" and "category".
std::string catalogue_entry(std::string_view file, std::string_view category,
                            std::string_view rest = R"("duration_sec": 12.5, "tracks": 2, "notes": 40)") {
  // The title repeats the file name, and description and teaches are fixed at "d" and ["a"], which
  // the loaded entry in the catalogue test is compared against.
  std::string out = "{\"file\": \"";
  out += file;
  out += "\", \"title\": \"";
  out += file;
  out += "\", \"category\": \"";
  out += category;
  out += "\", \"description\": \"d\", \"teaches\": [\"a\"], ";
  out += rest;
  out += "}";
  return out;
}

// Joins entries with ", " inside the object whose "examples" array the loader reads. An empty list
// gives {"examples": []}.
std::string catalogue(const std::vector<std::string>& entries) {
  std::string out = "{\"examples\": [";
  for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? ", " : "") + entries[i];
  return out + "]}";
}

// In Rhythm, a.tonvel "Alpha" and a3.tonvel "alpha" are equal once lower-cased and keep their
// input order, ahead of "beta". After the listed categories come the unlisted ones, Alpha then
// Zeta.
TEST(BundledExamples, SortedByCategoryOrderThenNameThenTitle) {
  const std::vector<BundledExample> sorted = BundledExamples::sorted({
      titled("s.tonvel", "Study", "Studies"),
      titled("z.tonvel", "Z", "Zeta"),
      titled("b.tonvel", "beta", "Rhythm"),
      titled("a2.tonvel", "Alpha", "Alpha"),
      titled("a.tonvel", "Alpha", "Rhythm"),
      titled("l.tonvel", "Lang", "Language"),
      titled("a3.tonvel", "alpha", "Rhythm"),
  });
  // Rhythm before Studies, unlisted categories after Language in name
  // order, titles compared lower-cased with ties kept in input order.
  EXPECT_EQ(files_of(sorted), (std::vector<std::string>{"a.tonvel", "a3.tonvel", "b.tonvel", "s.tonvel",
                                                         "l.tonvel", "a2.tonvel", "z.tonvel"}));

  // grouped gives one group per category in the sorted order, so the seven examples form five
  // groups: Rhythm with three, then Studies, Language, Alpha and Zeta.
  const std::vector<ExampleGroup> groups = BundledExamples::grouped(sorted);
  ASSERT_EQ(groups.size(), 5u);
  EXPECT_EQ(groups[0].category, "Rhythm");
  EXPECT_EQ(groups[0].examples.size(), 3u);
  EXPECT_EQ(groups[3].category, "Alpha");
  EXPECT_EQ(groups[4].category, "Zeta");
}

// Judging by the cases, a plain name is a bare file name with the case-sensitive ".tonvel" suffix,
// no leading dot and no slash or backslash; spaces are allowed.
TEST(BundledExamples, PlainFileNames) {
  struct Case {
    const char* name;
    bool plain;
  };
  for (const Case& c : std::initializer_list<Case>{{"loop.tonvel", true},
                                                   {"Loop 2.tonvel", true},
                                                   {"", false},
                                                   {".tonvel", false},
                                                   {".hidden.tonvel", false},
                                                   {"sub/x.tonvel", false},
                                                   {"../x.tonvel", false},
                                                   {"a\\b.tonvel", false},
                                                   {"x.txt", false},
                                                   {"x.Tonvel", false}}) {
    EXPECT_EQ(BundledExamples::is_plain_file_name(c.name), c.plain) << c.name;
  }
}

// Lines are trimmed of surrounding blanks, and values are trimmed too. The first occurrence of a
// key wins. teaches is split on commas with blank items dropped.
TEST(BundledExamples, HeaderComments) {
  const BundledExample full = BundledExamples::from_header(
      "groove.tonvel",
      "tonvel 0.1\n\n  \t// title:  Night Groove \t\n// category: Rhythm\n// description: lower case is no key\n"
      "// Description: A beat.\n// teaches: swing, , euclid ,repeat\n// title: Second title ignored\n");
  EXPECT_EQ(full, (BundledExample{"groove.tonvel", "Night Groove", "Rhythm", "A beat.",
                                  {"swing", "euclid", "repeat"}, 0.0, 0, 0}));

  // Without header keys the title comes from the file name, with underscores as spaces and each
  // word capitalised, and the category defaults to "Pieces".
  const BundledExample bare = BundledExamples::from_header("my_first_song.tonvel", "tonvel 0.1\n");
  EXPECT_EQ(bare, (BundledExample{"my_first_song.tonvel", "My First Song", "Pieces", "", {}, 0.0, 0, 0}));

  // A key with nothing after the colon is the empty text, not the default;
  // words are capitalised as a whole ("élan" → "Élan", "LOUD" → "Loud").
  const BundledExample empty = BundledExamples::from_header("élan_LOUD.tonvel", "// category:\n//title: x\n");
  EXPECT_EQ(empty.category, "");
  EXPECT_EQ(empty.title, "Élan Loud");
}

// Each test gets its own temporary folder, so pieces and copies never leak between tests.
class ExampleFolder : public ::testing::Test {
 protected:
  TempDir dir_{"tonvel-examples"};
  fs::path folder() const { return dir_ / "Examples"; }
  // Header lines go before the fixed "tonvel 0.1" line, which the copy test later reads back
  // verbatim.
  void piece(std::string_view name, std::string_view header = "") const {
    dir_.write("Examples/" + std::string(name), std::string(header) + "tonvel 0.1\n");
  }
};

// Entries whose file is missing, parent-relative or hidden are dropped without rejecting the
// catalogue.
TEST_F(ExampleFolder, CatalogueKeepsPlainExistingEntriesInMenuOrder) {
  piece("beat.tonvel");
  piece("etude.tonvel");
  dir_.write("Examples/catalog.json",
             catalogue({catalogue_entry("etude.tonvel", "Studies"), catalogue_entry("beat.tonvel", "Rhythm"),
                        catalogue_entry("missing.tonvel", "Rhythm"), catalogue_entry("../beat.tonvel", "Rhythm"),
                        catalogue_entry(".hidden.tonvel", "Rhythm")}));
  // The rest come back sorted by category, Rhythm before Studies, not in catalogue order, with
  // every catalogue field kept.
  const std::vector<BundledExample> loaded = BundledExamples::load(folder());
  EXPECT_EQ(files_of(loaded), (std::vector<std::string>{"beat.tonvel", "etude.tonvel"}));
  EXPECT_EQ(loaded[0], (BundledExample{"beat.tonvel", "beat.tonvel", "Rhythm", "d", {"a"}, 12.5, 2, 40}));
}

// Any one unusable entry discards the whole catalogue, even when other entries are fine. An
// unusable entry is one with a missing number, a string duration or a fractional track count.
TEST_F(ExampleFolder, OneBadEntryOrNoUsableEntryMeansHeaderComments) {
  piece("etude.tonvel", "// title: Etude\n// category: Studies\n");
  piece("my_first_song.tonvel");
  dir_.write("Examples/notes.txt", "not a piece");
  dir_.write("Examples/broken.tonvel", std::string("tonvel 0.1 \xff\xfe\n"));
  const std::vector<std::string> fallback{"my_first_song.tonvel", "etude.tonvel"};

  // Besides a bad entry, the fallback also happens with no catalogue, text that is not JSON, an
  // "examples" value that is not an array or is empty, and a catalogue whose entries are all
  // non-plain.
  const std::vector<std::string> catalogues{
      "",  // no catalogue at all
      "{not json",
      R"({"examples": {}})",
      R"({"examples": []})",
      catalogue({catalogue_entry("etude.tonvel", "Studies", R"("tracks": 2, "notes": 40)")}),
      catalogue({catalogue_entry("etude.tonvel", "Studies", R"("duration_sec": "12", "tracks": 2, "notes": 40)")}),
      catalogue({catalogue_entry("etude.tonvel", "Studies", R"("duration_sec": 1, "tracks": 2.5, "notes": 40)")}),
      catalogue({catalogue_entry("etude.tonvel", "Studies"), catalogue_entry("x.tonvel", "Rhythm", R"("notes": 1)")}),
      catalogue({catalogue_entry("sub/etude.tonvel", "Studies"), catalogue_entry("x.txt", "Rhythm")}),
  };
  // The fallback lists only .tonvel files, leaving out notes.txt and the source whose bytes are
  // not valid UTF-8.
  for (const std::string& text : catalogues) {
    if (text.empty()) {
      fs::remove(folder() / "catalog.json");
    } else {
      dir_.write("Examples/catalog.json", text);
    }
    EXPECT_EQ(files_of(BundledExamples::load(folder())), fallback) << text;
  }
  // A folder that does not exist yields an empty list rather than an error.
  EXPECT_TRUE(BundledExamples::load(dir_ / "no such folder").empty());
}

TEST_F(ExampleFolder, CopiesAreNumberedReusedAndNeverReplaced) {
  piece("Loop.tonvel", "// a loop\n");
  dir_.write("Examples/lib/grooves.tonvel", "shipped grooves");
  dir_.write("Examples/lib/readme.txt", "not a module");
  const fs::path copies = dir_ / "copies/deep";

  // The destination folders are created as needed. Only the .tonvel modules of lib come along;
  // other files there are skipped.
  auto first = BundledExamples::copy("Loop.tonvel", folder(), copies);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(*first, copies / "Loop.tonvel");
  EXPECT_EQ(dir_.read("copies/deep/lib/grooves.tonvel"), "shipped grooves");
  EXPECT_FALSE(fs::exists(copies / "lib/readme.txt"));

  // Unchanged: the same copy again.
  EXPECT_EQ(BundledExamples::copy("Loop.tonvel", folder(), copies).value(), copies / "Loop.tonvel");

  // Edited by the user: the next free number, the edits and the user's lib
  // module left alone.
  dir_.write("copies/deep/Loop.tonvel", "my edits");
  dir_.write("copies/deep/lib/grooves.tonvel", "my grooves");
  dir_.write("copies/deep/Loop 2.tonvel", "other edits");
  fs::create_directories(copies / "Loop 3.tonvel");
  // Loop.tonvel and Loop 2.tonvel differ from the shipped text and Loop 3.tonvel is a folder, so
  // the first usable name is Loop 4.tonvel.
  EXPECT_EQ(BundledExamples::copy("Loop.tonvel", folder(), copies).value(), copies / "Loop 4.tonvel");
  EXPECT_EQ(dir_.read("copies/deep/Loop.tonvel"), "my edits");
  EXPECT_EQ(dir_.read("copies/deep/Loop 2.tonvel"), "other edits");
  EXPECT_EQ(dir_.read("copies/deep/Loop 4.tonvel"), "// a loop\ntonvel 0.1\n");
  EXPECT_EQ(dir_.read("copies/deep/lib/grooves.tonvel"), "my grooves");
  // And the numbered copy is reused in its turn.
  EXPECT_EQ(BundledExamples::copy("Loop.tonvel", folder(), copies).value(), copies / "Loop 4.tonvel");
}

// Invalid names are refused with a message containing "invalid". A missing example is named in its
// message. Neither case creates the destination folder.
TEST_F(ExampleFolder, CopyFailuresChangeNothing) {
  piece("Loop.tonvel");
  const fs::path copies = dir_ / "copies";
  for (const char* name : {"../Loop.tonvel", ".Loop.tonvel", "Loop.txt", ""}) {
    auto refused = BundledExamples::copy(name, folder(), copies);
    ASSERT_FALSE(refused) << name;
    EXPECT_NE(refused.error().message.find("invalid"), std::string::npos) << refused.error().message;
  }
  auto missing = BundledExamples::copy("Gone.tonvel", folder(), copies);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("Gone.tonvel"), std::string::npos) << missing.error().message;
  EXPECT_FALSE(fs::exists(copies));

  // A destination that is a file cannot become a folder.
  dir_.write("blocked", "a file");
  // Creating folders beneath a file fails, and the file keeps its text.
  auto blocked = BundledExamples::copy("Loop.tonvel", folder(), dir_ / "blocked/copies");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(dir_.read("blocked"), "a file");
}

// Links are never followed: a linked module of "lib" is left behind (the
// regular ones still come), a linked example is refused, and a link in
// place of the copy's "lib" folder is not written through.
TEST_F(ExampleFolder, CopiesFollowNoLink) {
  piece("Loop.tonvel");
  dir_.write("outside/secret.tonvel", "private module");
  dir_.write("Examples/lib/grooves.tonvel", "shipped grooves");
  // The link inside lib points outside the examples folder, so following it would copy that
  // outside file.
  fs::create_symlink(dir_ / "outside/secret.tonvel", folder() / "lib/secret.tonvel");
  fs::create_symlink(dir_ / "outside/secret.tonvel", folder() / "Linked.tonvel");

  const fs::path copies = dir_ / "copies";
  ASSERT_TRUE(BundledExamples::copy("Loop.tonvel", folder(), copies));
  EXPECT_EQ(dir_.read("copies/lib/grooves.tonvel"), "shipped grooves");
  std::error_code ec;
  // symlink_status, unlike exists, does not follow links, so it proves that neither a file nor a
  // link was created.
  EXPECT_EQ(fs::symlink_status(copies / "lib/secret.tonvel", ec).type(), fs::file_type::not_found);

  EXPECT_FALSE(BundledExamples::copy("Linked.tonvel", folder(), copies));
  EXPECT_FALSE(fs::exists(copies / "Linked.tonvel"));

  const fs::path other = dir_ / "other";
  fs::create_directories(other);
  fs::create_directories(dir_ / "elsewhere");
  fs::create_symlink(dir_ / "elsewhere", other / "lib");
  // The copy fails when its lib folder is a link, and nothing is written into the linked folder.
  EXPECT_FALSE(BundledExamples::copy("Loop.tonvel", folder(), other));
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
}

// Both lookups start from the program's bin folder and look in a share folder beside it.
TEST(BundledExamples, FolderBesideTheProgram) {
  TempDir dir{"tonvel-examples"};
  fs::create_directories(dir / "bin");
  EXPECT_EQ(BundledExamples::directory_for(dir / "bin"), std::nullopt);
  EXPECT_EQ(BundledExamples::resources_for(dir / "bin"), std::nullopt);
  // The resource folder without examples.
  fs::create_directories(dir / "share/zuph-tonvel");
  // resources_for needs only the resource folder, while directory_for also needs its Examples
  // subfolder and stays empty until that exists.
  EXPECT_EQ(BundledExamples::resources_for(dir / "bin"), dir / "share/zuph-tonvel");
  EXPECT_EQ(BundledExamples::directory_for(dir / "bin"), std::nullopt);
  fs::create_directories(dir / "share/zuph-tonvel/Examples");
  EXPECT_EQ(BundledExamples::directory_for(dir / "bin"), dir / "share/zuph-tonvel/Examples");
}

}  // namespace
}  // namespace tonvel_ui::core
