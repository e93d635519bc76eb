/*
 * Tests the manual's full-text search: fold_for_search normalizes text, ManualSearchIndex cuts
 * each chapter into a title section plus one section per heading, and search scores and orders
 * those sections. The fixture writes chapter files and a manifest into a temporary folder and
 * loads them with Manual::load, so every add must come before index(). The snippet tests build
 * sections by hand and call the static snippet function without an index.
 */
#include "tonvel_ui/core/manual/manual_search_index.hpp"

#include "tonvel_ui/core/manual/manual.hpp"
#include "tonvel_ui/core/manual/manual_text.hpp"

#include <gtest/gtest.h>
#include <tonvel_testing/temp_dir.hpp>

namespace tonvel_ui::core {
namespace {

// Marker a snippet carries at each end where its text was cut.
const std::string kEllipsis = "\xE2\x80\xA6";

// Composed and decomposed spellings must fold to the same bytes, and a byte that is not UTF-8
// still folds to fixed output instead of failing.
TEST(ManualFolding, CaseAndAccentsAndExpansions) {
  struct Case {
    const char* text;
    const char* folded;
  };
  const Case cases[] = {
      {"Tempo KEY", "tempo key"},
      {"\xC3\x89tude", "etude"},                   // É composed
      {"E\xCC\x81tude", "etude"},                  // É decomposed
      {"Stra\xC3\x9F" "e", "strasse"},             // ß folds to two letters
      {"\xEF\xAC\x81ne", "fine"},                  // the fi ligature
      {"\xE1\xBA\x9E", "ss"},                      // capital sharp s
      {"\xE2\x84\xAB", "a"},                       // the angstrom sign
      {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "\xD0\xB5\xD0\xBB\xD0\xBA\xD0\xB0"},  // Ёлка → елка
      {"\xE3\x81\x8C", "\xE3\x81\x8B"},            // が loses its voicing mark (Mn)
      {"\xFF", "\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fold_for_search(c.text), c.folded) << c.text;
}

class SearchFixture : public ::testing::Test {
 protected:
  void add(const std::string& id, const std::string& title, const std::string& body) {
    dir.write(id + ".md", body);
    // Each entry gets an order one above the last, so chapters keep the order they were added in.
    // The id and title go into the JSON unescaped, so they must hold no quotes.
    manifest += std::string(manifest.empty() ? "" : ",") + "{\"id\":\"" + id + "\",\"title\":\"" + title +
                "\",\"file\":\"" + id + ".md\",\"section\":\"S\",\"language\":\"en\",\"order\":" +
                std::to_string(++order) + "}";
  }

  // Rewrites manifest.json on each call, so the index sees every chapter added so far.
  ManualSearchIndex index() {
    dir.write("manifest.json", "{\"chapters\":[" + manifest + "]}");
    auto manual = Manual::load(dir.path());
    EXPECT_TRUE(manual) << manual.error();
    return ManualSearchIndex(*manual);
  }

  static std::vector<std::string> ids(const std::vector<ManualSearchHit>& hits) {
    std::vector<std::string> out;
    for (const ManualSearchHit& h : hits) out.push_back(h.id());
    return out;
  }

  tonvel_testing::TempDir dir{"tonvel-search"};
  std::string manifest;
  int order = 0;
};

// Every block between # Tempo and ## Empty flattens into the Tempo section's text, joined by
// single spaces. Emphasis marks, the table separator, the fence lines and the rule are dropped.
TEST_F(SearchFixture, CutsChaptersIntoSectionsAtHeadings) {
  add("guide", "The Guide",
      "# Tempo\nSet the *tempo*.\n\n- one\n  - child\n- two\n\n| A | B |\n|---|---|\n| 1 | `2` |\n\n"
      "```tonvel, fragment\nplay c4\n```\n---\n> quoted\n## Empty\n## Meter\nodd");
  add("notes", "", "");  // no title and no text: no section at all
  add("bad", "Bad", "# H\n\xFF\xFE text");
  const ManualSearchIndex ix = index();
  // Fields in order: chapter id, heading, anchor, text, folded text, folded heading. Each
  // chapter's first section has an empty anchor and uses the chapter title as its heading.
  const std::vector<ManualSection> expected = {
      {"guide", "The Guide", "", "", "", "the guide"},
      {"guide", "Tempo", "tempo", "Set the tempo. one child two A B 1 2 play c4 quoted",
       "set the tempo. one child two a b 1 2 play c4 quoted", "tempo"},
      {"guide", "Empty", "empty", "", "", "empty"},
      {"guide", "Meter", "meter", "odd", "odd", "meter"},
      {"bad", "Bad", "", "", "", "bad"},  // not UTF-8: read as empty
  };
  EXPECT_EQ(ix.sections(), expected);
  EXPECT_EQ(ix.titles().at("notes"), "");
}

// A term in the folded heading adds 10 and each body occurrence adds 1, capped at 20. So Tempo
// scores 10 + min(30, 20) = 30, while Swing tempo scores 10 from its heading alone.
TEST_F(SearchFixture, EveryTermMustOccurAndScoresAddUp) {
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "tempo ";
  add("a", "A", "# Tempo\n" + thirty + "\n# Swing tempo\nswing swing\n# Other\nnothing");
  const ManualSearchIndex ix = index();
  auto hits = ix.search("tempo", 40);
  ASSERT_EQ(ids(hits), (std::vector<std::string>{"a#tempo", "a#swing-tempo"}));
  EXPECT_EQ(hits[0].score, 10 + 20);
  EXPECT_EQ(hits[1].score, 10);
  // Every term must hit, which drops Tempo because it has no swing. Swing tempo scores 10 + 10 for
  // both heading terms, plus 2 for swing twice in the body.
  hits = ix.search("  TEMPO\tswing ", 40);
  ASSERT_EQ(ids(hits), (std::vector<std::string>{"a#swing-tempo"}));
  EXPECT_EQ(hits[0].score, 10 + 10 + 2);
  EXPECT_EQ(hits[0].chapter_title, "A");
  EXPECT_TRUE(ix.search("tempo nothing-here", 40).empty());
  // A query with no terms after splitting finds nothing, and a limit of 0 returns no hits.
  EXPECT_TRUE(ix.search("", 40).empty());
  EXPECT_TRUE(ix.search(" \t\xE2\x80\x83", 40).empty());
  EXPECT_TRUE(ix.search("tempo", 0).empty());
  EXPECT_EQ(ix.search("tempo", 1).size(), 1u);
  EXPECT_EQ(ix.search("aaaa", 40).size(), 0u);
  EXPECT_EQ(ix.search("oo", 40).size(), 0u);
}

// Occurrences are counted left to right without overlap, so aa fits twice in aaaa, not three
// times.
TEST_F(SearchFixture, OccurrencesDoNotOverlap) {
  add("a", "A", "aaaa");
  EXPECT_EQ(index().search("aa", 40).at(0).score, 2);
}

TEST_F(SearchFixture, IgnoresCaseAndAccentsBothWays) {
  add("etude", "Etude", "Une \xC3\x89TUDE pour la Stra\xC3\x9F" "e.");
  add("plain", "Plain", "une etude in the strasse");
  const ManualSearchIndex ix = index();
  for (const char* query : {"etude", "\xC3\xA9tude", "\xC3\x89TUDE", "E\xCC\x81tude", "STRASSE", "stra\xC3\x9F" "e"}) {
    EXPECT_EQ(ids(ix.search(query, 40)), (std::vector<std::string>{"etude#", "plain#"})) << query;
  }
}

TEST_F(SearchFixture, TitleSectionOfAChapterThatStartsWithAHeading) {
  add("rhythm", "Rhythm basics", "# Pulse\nbeats");
  const auto hits = index().search("basics", 40);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].id(), "rhythm#");
  EXPECT_EQ(hits[0].snippet, "Rhythm basics");
}

TEST_F(SearchFixture, EqualScoresAreOrderedById) {
  add("ab", "x", "# z\nword");
  add("a", "x", "# b\nword\n# a\nword");
  add("b", "x", "word");
  // "a#a" < "a#b" < "ab#z": the "#" sorts before letters, so a prefix id wins.
  EXPECT_EQ(ids(index().search("word", 40)), (std::vector<std::string>{"a#a", "a#b", "ab#z", "b#"}));
}

// A window is 140 characters and starts 50 before the first match. So 500 a's, needle, 200 b's
// give 50 a's, needle and 84 b's (50 + 6 + 84 = 140), with a marker at each cut end.
TEST(ManualSnippet, AroundTheFirstMatch) {
  const auto section = [](std::string text) {
    return ManualSection{"c", "Heading", "", text, fold_for_search(text), "heading"};
  };
  const std::string a50(50, 'a');
  struct Case {
    std::string text;
    std::string expected;
  };
  // In the last case folding keeps the character count, so the match is used. The window reaches
  // the text's end, so only the leading marker appears.
  const Case cases[] = {
      {std::string(10, 'a') + "needle" + std::string(10, 'b'), std::string(10, 'a') + "needle" + std::string(10, 'b')},
      {std::string(500, 'a') + "needle" + std::string(200, 'b'),
       kEllipsis + a50 + "needle" + std::string(84, 'b') + kEllipsis},
      // Folding changed the length ("ß" → "ss"), so the match is not used.
      {"\xC3\x9F" + std::string(499, 'a') + "needle", "\xC3\x9F" + std::string(139, 'a') + kEllipsis},
      // No match: from the start.
      {std::string(200, 'x'), std::string(140, 'x') + kEllipsis},
      {"one\ntwo", "one two"},
      // Characters, not bytes: each "é" (e + combining accent) is one.
      {std::string(60, 'a') + "needle" + "e\xCC\x81", kEllipsis + std::string(50, 'a') + "needlee\xCC\x81"},
  };
  for (const Case& c : cases) EXPECT_EQ(ManualSearchIndex::snippet(section(c.text), "needle"), c.expected) << c.text;
  EXPECT_EQ(ManualSearchIndex::snippet(section(""), "needle"), "Heading");
}

// The folder passes loading but fails the text read, leaving only the title section with empty
// text.
TEST_F(SearchFixture, UnreadableChapterGivesOnlyItsTitle) {
  add("gone", "Gone", "text");
  std::filesystem::remove(dir / "gone.md");
  std::filesystem::create_directories(dir / "gone.md");  // a folder passes the manual, not the reader
  const ManualSearchIndex ix = index();
  ASSERT_EQ(ix.sections().size(), 1u);
  EXPECT_EQ(ix.sections()[0].text, "");
}

}  // namespace
}  // namespace tonvel_ui::core
