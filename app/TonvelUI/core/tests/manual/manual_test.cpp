/*
 * Tests Manual, which reads manifest.json from a folder into chapters sorted by order and resolves
 * links between them. load checks the whole manifest and either fails with one readable message or
 * keeps only chapters whose file lies inside the folder. bundled looks for a manual subfolder and
 * treats its absence as an empty value, not an error. Chapter text is read later through text,
 * which checks size and encoding at that point.
 */
#include "tonvel_ui/core/manual/manual.hpp"

#include <gtest/gtest.h>
#include <tonvel_testing/temp_dir.hpp>

#include <string>
#include <utility>

namespace tonvel_ui::core {
namespace {

// The order value is pasted in raw, so tests can feed fractions, strings, null or out-of-range
// numbers. The title is T plus the id.
std::string chapter_json(const std::string& id, const std::string& file, const std::string& section,
                         const std::string& order) {
  return "{\"id\":\"" + id + "\",\"title\":\"T " + id + "\",\"file\":\"" + file + "\",\"section\":\"" + section +
         "\",\"language\":\"en\",\"order\":" + order + "}";
}

std::vector<std::string> ids(const std::vector<ManualChapter>& chapters) {
  std::vector<std::string> out;
  for (const ManualChapter& c : chapters) out.push_back(c.id);
  return out;
}

class ManualFolder : public ::testing::Test {
 protected:
  void write_manifest(const std::vector<std::string>& chapters) {
    std::string json = "{\"chapters\":[";
    for (std::size_t i = 0; i < chapters.size(); ++i) json += (i ? "," : "") + chapters[i];
    dir.write("manifest.json", json + "]}");
  }

  Manual loaded() {
    auto manual = Manual::load(dir.path());
    // A load error becomes a test failure that carries the loader's message.
    if (!manual) ADD_FAILURE() << manual.error();
    return std::move(manual).value();
  }

  tonvel_testing::TempDir dir{"tonvel-manual"};
};

// Links out with .., absolute paths, any path holding .., and missing files are dropped. Kept are
// ./a.md, the folder named folder.md, an order at the int64 maximum, and 2.0. The sort is stable,
// so a and b (both 5) and dot and folder (both 9) keep manifest order: -1, 2, 3, 5, 5, 9, 9, max.
TEST_F(ManualFolder, SortsStablyAndKeepsOnlyFilesInside) {
  for (const char* f : {"a.md", "b.md", "c.md", "guide/d.md", "b/x.md", "notes.md"}) dir.write(f, "# x");
  std::filesystem::create_directories(dir / "folder.md");
  write_manifest({chapter_json("late-low", "c.md", "S", "-1"), chapter_json("a", "a.md", "S", "5"),
                  chapter_json("b", "b.md", "S", "5"), chapter_json("d", "guide/d.md", "S", "3"),
                  chapter_json("up", "../notes.md", "S", "0"), chapter_json("abs", (dir / "a.md").string(), "S", "0"),
                  chapter_json("through", "b/../b.md", "S", "0"), chapter_json("missing", "gone.md", "S", "0"),
                  chapter_json("dot", "./a.md", "S", "9"), chapter_json("folder", "folder.md", "S", "9"),
                  chapter_json("big", "a.md", "S", "9223372036854775807"),
                  chapter_json("whole", "a.md", "S", "2.0")});
  EXPECT_EQ(ids(loaded().chapters()),
            (std::vector<std::string>{"late-low", "whole", "d", "a", "b", "dot", "folder", "big"}));
}

// One bad chapter rejects the whole manifest, and the message names the chapter by its 1-based
// position and the field. order takes only whole values within int64, so 2.5, a string, null and
// 2^63 all give the same text. A missing id (ID is another key) reads as not a string.
TEST_F(ManualFolder, RefusesABadManifestWholeSayingWhy) {
  dir.write("a.md", "");
  const std::string good = chapter_json("a", "a.md", "S", "1");
  const std::string not_whole = "In chapter 1 of the manifest, \"order\" must be a whole number.";
  const std::pair<std::string, std::string> bad_manifests[] = {
      {"not json", "The manifest is not valid JSON."},
      {"[]", "The manifest is not a JSON object."},
      {"{}", "The manifest has no \"chapters\" array."},
      {"{\"chapters\":{}}", "The manifest has no \"chapters\" array."},
      {"{\"chapters\":[" + good + ",7]}", "Chapter 2 of the manifest is not an object."},
      {"{\"chapters\":[" + good + ",{\"id\":\"b\",\"title\":\"t\",\"file\":\"a.md\",\"section\":\"s\",\"order\":1}]}",
       "In chapter 2 of the manifest, \"language\" must be a string."},
      {"{\"chapters\":[" + chapter_json("a", "a.md", "S", "2.5") + "]}", not_whole},
      {"{\"chapters\":[" + chapter_json("a", "a.md", "S", "\"1\"") + "]}", not_whole},
      {"{\"chapters\":[" + chapter_json("a", "a.md", "S", "null") + "]}", not_whole},
      {"{\"chapters\":[" + chapter_json("a", "a.md", "S", "9223372036854775808") + "]}", not_whole},
      {"{\"chapters\":[{\"id\":1,\"title\":\"t\",\"file\":\"a.md\",\"section\":\"s\",\"language\":\"en\",\"order\":1}]}",
       "In chapter 1 of the manifest, \"id\" must be a string."},
      {"{\"chapters\":[{\"ID\":\"a\",\"title\":\"t\",\"file\":\"a.md\",\"section\":\"s\",\"language\":\"en\",\"order\":1}]}",
       "In chapter 1 of the manifest, \"id\" must be a string."},
      {"{\"chapters\":[{\"id\":\"a\",\"title\":null,\"file\":\"a.md\",\"section\":\"s\",\"language\":\"en\",\"order\":1}]}",
       "In chapter 1 of the manifest, \"title\" must be a string."},
  };
  for (const auto& [manifest, why] : bad_manifests) {
    dir.write("manifest.json", manifest);
    const auto manual = Manual::load(dir.path());
    ASSERT_FALSE(manual) << manifest;
    EXPECT_EQ(manual.error(), why) << manifest;
  }
  // Unknown keys at the top level and inside a chapter are ignored. The closing brace of good is
  // cut so a more key can be appended.
  dir.write("manifest.json", "{\"extra\":1,\"chapters\":[" + good.substr(0, good.size() - 1) + ",\"more\":[]}]}");
  EXPECT_EQ(ids(loaded().chapters()), (std::vector<std::string>{"a"}));
}

// With no manual subfolder, bundled succeeds with an empty value. Once the folder exists, a
// missing manifest, a manifest that is not a file, or any manifest error comes back as text. The
// partial chapter fails on title because id is checked first and passes.
TEST_F(ManualFolder, AMissingManualIsNoneAndABrokenOneSaysWhy) {
  const auto missing = Manual::bundled(dir.path());
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  // A manual folder without its manifest is there, and broken.
  dir.write("manual/x.md", "");
  const std::string manifest = (dir / "manual" / "manifest.json").string();
  EXPECT_EQ(Manual::bundled(dir.path()).error(),
            "The manifest " + manifest + " cannot be read: No such file or directory.");
  std::filesystem::create_directories(manifest);
  EXPECT_EQ(Manual::bundled(dir.path()).error(), "The manifest " + manifest + " is not a file.");
  std::filesystem::remove(manifest);
  dir.write("manual/manifest.json", "{\"chapters\":[{\"id\":\"x\"}]}");
  EXPECT_EQ(Manual::bundled(dir.path()).error(), "In chapter 1 of the manifest, \"title\" must be a string.");
  dir.write("manual/manifest.json", "{\"chapters\":[" + chapter_json("x", "x.md", "S", "1") + "]}");
  const auto manual = Manual::bundled(dir.path());
  ASSERT_TRUE(manual && *manual);
  EXPECT_EQ((*manual)->root(), dir / "manual");
}

// The bound is inclusive: kMaxChapterBytes bytes read back whole, and one byte more is too_large.
// gone.md is removed only after loading, so load succeeds and text fails when it reads the file.
TEST_F(ManualFolder, AChapterOverTheBoundOrNotUtf8IsRefused) {
  dir.write("fits.md", std::string(Manual::kMaxChapterBytes, 'a'));
  dir.write("over.md", std::string(Manual::kMaxChapterBytes + 1, 'a'));
  dir.write("latin1.md", "# Caf\xe9\n");
  dir.write("gone.md", "# Gone\n");
  write_manifest({chapter_json("fits", "fits.md", "S", "1"), chapter_json("over", "over.md", "S", "2"),
                  chapter_json("latin1", "latin1.md", "S", "3"), chapter_json("gone", "gone.md", "S", "4")});
  const Manual manual = loaded();
  std::filesystem::remove(dir / "gone.md");
  EXPECT_EQ(manual.text(*manual.chapter("fits")).value().size(), Manual::kMaxChapterBytes);
  const std::pair<const char*, ChapterTextError> refused[] = {
      {"over", ChapterTextError::too_large},
      {"latin1", ChapterTextError::not_utf8},
      {"gone", ChapterTextError::unreadable},
  };
  for (const auto& [id, why] : refused) {
    const auto text = manual.text(*manual.chapter(id));
    ASSERT_FALSE(text) << id;
    EXPECT_EQ(text.error(), why) << id;
  }
}

TEST_F(ManualFolder, ManifestRoundTrips) {
  // A non-ASCII title and a negative order survive encode then decode unchanged.
  ManualManifest manifest{{{"a", "Á", "x/a.md", "S", "en", -3}, {"b", "B", "b.md", "T", "de", 7}}};
  EXPECT_EQ(ManualManifest::decode(manifest.encode()), manifest);
}

// Sections appear in the order of their first chapter and collect later chapters of the same name.
// Names compare case-sensitively, so a forms its own section after B.
TEST_F(ManualFolder, SectionsGroupInOrderOfFirstChapter) {
  for (const char* f : {"1.md", "2.md", "3.md", "4.md"}) dir.write(f, "");
  write_manifest({chapter_json("1", "1.md", "A", "1"), chapter_json("2", "2.md", "B", "2"),
                  chapter_json("3", "3.md", "A", "3"), chapter_json("4", "4.md", "a", "4")});
  const auto sections = loaded().sections();
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].name, "A");
  EXPECT_EQ(ids(sections[0].chapters), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(sections[1].name, "B");
  EXPECT_EQ(sections[2].name, "a");
}

// Lookup runs over the sorted list, so the x with order 1 (file 1.md) is found even though the
// manifest lists it second.
TEST_F(ManualFolder, ChapterLookupTakesTheFirstDuplicate) {
  for (const char* f : {"1.md", "2.md"}) dir.write(f, "");
  write_manifest({chapter_json("x", "2.md", "A", "2"), chapter_json("x", "1.md", "A", "1")});
  const Manual manual = loaded();
  ASSERT_TRUE(manual.chapter("x"));
  EXPECT_EQ(manual.chapter("x")->file, "1.md");
  EXPECT_FALSE(manual.chapter("X"));
}

// Links resolve against the folder of the chapter that holds them (guide/ for tempo) and may not
// climb above the manual root at any step. They match manifest paths byte for byte, with no
// percent-decoding or case folding. A leading # keeps the same chapter, and the anchor is
// everything after the first #.
TEST_F(ManualFolder, ResolvesLinks) {
  for (const char* f : {"guide/tempo.md", "guide/meter.md", "reference/notes.md", "top.md", "a%20b.md", "dot.md"}) {
    dir.write(f, "");
  }
  write_manifest({chapter_json("tempo", "guide/tempo.md", "G", "1"), chapter_json("meter", "guide/meter.md", "G", "2"),
                  chapter_json("notes", "reference/notes.md", "R", "3"), chapter_json("top", "top.md", "R", "4"),
                  chapter_json("pct", "a%20b.md", "R", "5"), chapter_json("dot", "./dot.md", "R", "6")});
  const Manual manual = loaded();
  const ManualChapter tempo = *manual.chapter("tempo");
  struct Case {
    const char* link;
    std::optional<std::string> chapter;
    std::optional<std::string> anchor;
  };
  const Case cases[] = {
      {"https://example.org/x.md", std::nullopt, std::nullopt},
      {"http://x", std::nullopt, std::nullopt},
      {"mailto:someone", std::nullopt, std::nullopt},
      {"HTTPS://meter.md", std::nullopt, std::nullopt},  // a path like any other, naming nothing
      {"ftp://meter.md", std::nullopt, std::nullopt},
      {"#swing", "tempo", "swing"},
      {"#", "tempo", ""},
      {"", "tempo", std::nullopt},
      {"meter.md", "meter", std::nullopt},
      {"meter.md#odd-meters", "meter", "odd-meters"},
      {"meter.md#a#b", "meter", "a#b"},
      {"./meter.md", "meter", std::nullopt},
      {".//meter.md", "meter", std::nullopt},
      {"../reference/notes.md", "notes", std::nullopt},
      {"../top.md", "top", std::nullopt},
      {"../../x.md", std::nullopt, std::nullopt},
      {"../../guide/meter.md", std::nullopt, std::nullopt},  // climbing out fails even if it comes back
      {"nothing.md", std::nullopt, std::nullopt},
      {"../a b.md", std::nullopt, std::nullopt},             // nothing is decoded
      {"../a%20b.md", "pct", std::nullopt},
      {"../dot.md", std::nullopt, std::nullopt},             // "./dot.md" is never a target
      {"Meter.md", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto target = manual.resolve(c.link, tempo);
    ASSERT_EQ(target.has_value(), c.chapter.has_value()) << c.link;
    if (!target) continue;
    EXPECT_EQ(target->chapter.id, *c.chapter) << c.link;
    EXPECT_EQ(target->anchor, c.anchor) << c.link;
  }
  // From top.md at the root, a path into guide/ resolves directly.
  EXPECT_EQ(manual.resolve("guide/meter.md", *manual.chapter("top"))->chapter.id, "meter");
}

}  // namespace
}  // namespace tonvel_ui::core
