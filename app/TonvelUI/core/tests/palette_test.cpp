// The palette's matchers, entries, filtering and selection rules.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_ui/core/palette.hpp"
#include "tonvel_ui/core/palette_search.hpp"

namespace tonvel_ui::core {
namespace {

// A prefix scores 0, ignoring case. A substring scores its start, so "pile" in "Compile" gives 3.
// A gapped subsequence scores above 100: for "cpl" in "Compile", c, p and l sit at 0, 3 and 5, and
// the score is 103. No match, or a query longer than the candidate as in "ccc" against "cc", gives
// nullopt.
TEST(FuzzyScore, Vectors) {
  struct Case {
    const char* query;
    const char* candidate;
    std::optional<int> score;
  };
  const Case cases[] = {
      {"", "", 0},
      {"", "Compile", 0},
      {"comp", "Compile", 0},
      {"COMP", "compile", 0},
      {"pile", "Compile", 3},
      {"cpl", "Compile", 103},
      {"xyz", "Compile", std::nullopt},
      {"tgl", "Toggle Cycle", 102},
      {"tgl", "Toggle Metronome", 102},
      {"show", "Show Code", 0},
      {"stop", "Stop", 0},
      {"ccc", "cc", std::nullopt},
      // Characters are grapheme clusters, compared after canonical
      // composition and full lower-casing.
      {"e\xCC\x81tude", "\xC3\x89TUDE", 0},   // e + combining acute vs É
      {"tude", "\xC3\xA9tude", 1},            // é is one character
      {"e", "e\xCC\x81", std::nullopt},       // a lone e is not é
      {"\xC3\xA9t", "Grand \xC3\x89tude", 6},
      {"\xC3\x9F", "Stra\xC3\x9F" "e", 4},    // ß lower-cases to itself
  };
  // The query and candidate are quoted in the failure message so that spaces and combining marks
  // stay visible.
  for (const Case& c : cases) {
    EXPECT_EQ(fuzzy_score(c.query, c.candidate), c.score) << '"' << c.query << "\" in \"" << c.candidate << '"';
  }
}

// A substring's score grows with its start without any cap, so one that begins 100 characters in
// scores 100, just one below the gapped subsequences beside it.
TEST(FuzzyScore, LateSubstringCanRankAfterSubsequence) {
  const std::string late = std::string(100, 'x') + "abc";
  EXPECT_EQ(fuzzy_score("abc", late), 100);
  EXPECT_EQ(fuzzy_score("abc", "a-bc"), 101);
  EXPECT_EQ(fuzzy_score("abc", "ab-c"), 101);
}

// std::map orders the files by path, so a.tonvel comes before b.tonvel. The fixture mixes case,
// includes an empty line, repeats "play" on one line, and begins the third file with U+0130.
std::map<std::string, std::string> project() {
  return {
      {"b.tonvel", "play C4\n\n  \tPLAY d4 \t\nrest"},
      {"a.tonvel", "// plays twice: play play\nnothing"},
      {"lib/\xC4\xB0stanbul.tonvel", "\xC4\xB0stanbul play\nplay ok"},
  };
}

// Matching ignores case, and a line gives at most one hit: a.tonvel's line has three "play" but
// only the first, at bytes 3 to 7, counts. Ranges are byte offsets into the whole file. The title
// is the line trimmed of spaces. Lines count from 1, empty lines included.
TEST(SearchProject, HitsInPathThenLineOrderWithTheirRanges) {
  const std::vector<SearchHit> hits = search_project(project(), "PLay", 200);
  const std::vector<SearchHit> expected{
      {"a.tonvel", 1, "// plays twice: play play", 3, 7},
      {"b.tonvel", 1, "play C4", 0, 4},
      // Line 3 starts after "play C4\n" and the empty line: byte 9.
      {"b.tonvel", 3, "PLAY d4", 12, 16},
      // U+0130 lower-cases to two scalars (three bytes for two): the hit
      // covers the whole line.
      {"lib/\xC4\xB0stanbul.tonvel", 1, "\xC4\xB0stanbul play", 0, 14},
      {"lib/\xC4\xB0stanbul.tonvel", 2, "play ok", 15, 19},
  };
  // The expected hits run through the files in path order and through the lines of each file in
  // order.
  EXPECT_EQ(hits, expected);
}

TEST(SearchProject, ShortQueriesLimitsAndUnicodeLines) {
  // Queries shorter than two characters find nothing, and length is counted in characters, not
  // bytes.
  EXPECT_TRUE(search_project(project(), "p", 200).empty());
  EXPECT_TRUE(search_project(project(), "", 200).empty());
  EXPECT_TRUE(search_project(project(), "\xC3\xA9", 200).empty());  // one character, two bytes
  // The limit argument caps the total number of hits across all files.
  EXPECT_EQ(search_project(project(), "play", 2).size(), 2u);
  // Matching is done per line, so a query holding a newline never matches.
  EXPECT_TRUE(search_project(project(), "y\nr", 200).empty());

  // A line whose lower-casing keeps its length selects just the match,
  // also past other non-ASCII text; a Kelvin sign matches a k.
  const std::map<std::string, std::string> unicode{{"m.tonvel", "\xC3\x89t\xC3\xA9 CAF\xC3\x89 caf\xC3\xA9\n\xE2\x84\xAA" "ey"}};
  // "Été " takes 6 bytes, because É and é each take two. "CAFÉ", the first match, then spans 5
  // bytes: 6 to 11.
  EXPECT_EQ(search_project(unicode, "caf\xC3\xA9", 200),
            (std::vector<SearchHit>{{"m.tonvel", 1, "\xC3\x89t\xC3\xA9 CAF\xC3\x89 caf\xC3\xA9", 6, 11}}));
  const std::vector<SearchHit> kelvin = search_project(unicode, "key", 200);
  ASSERT_EQ(kelvin.size(), 1u);
  EXPECT_EQ(kelvin[0].line, 2);
  // The Kelvin sign (three bytes) lower-cases to k (one): whole line.
  EXPECT_EQ(kelvin[0].utf8_start, 18);
  // The Kelvin sign's three bytes plus "ey" make 5 bytes, so the range ends at 23.
  EXPECT_EQ(kelvin[0].utf8_end, 23);

  // 300 lines each match "note", which is more than the cap of 200.
  std::string many;
  for (int i = 0; i < 300; ++i) many += "let x = note\n";
  const std::vector<SearchHit> capped = search_project(ProjectTexts{{"many.tonvel", many}}, "note", 200);
  ASSERT_EQ(capped.size(), 200u);
  EXPECT_EQ(capped.back().line, 200);
}

// Each navigation call is recorded as text, so a test can compare the exact sequence of calls.
class FakeTarget : public PaletteTarget {
 public:
  std::vector<std::string> calls;

  void open_source(const std::string& path) override { calls.push_back("open " + path); }
  void reveal(const std::string& path, std::int64_t a, std::int64_t b) override {
    calls.push_back("reveal " + path + " " + std::to_string(a) + "-" + std::to_string(b));
  }
};

// The command entries of a window in `context`, recording the rows they run.
std::vector<PaletteItem> commands(const CommandContext& context, std::vector<std::string>& ran) {
  // Each entry's action hands its row to the callback, which records that row's id in ran.
  return command_items(context, [&ran](const CommandRow& row) { ran.emplace_back(row.id); });
}

// Takes the titles in item order, so that filter results can be compared as plain string lists.
std::vector<std::string> titles(const std::vector<PaletteItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.title);
  return out;
}

TEST(PaletteEntries, CommandsAndTheirFiltering) {
  std::vector<std::string> ran;
  const std::vector<PaletteItem> items = commands({}, ran);
  // The default context yields 20 entries, and an empty filter keeps all of them in table order.
  ASSERT_EQ(items.size(), 20u);
  EXPECT_EQ(titles(filter_palette(PaletteMode::commands, "", commands({}, ran))), titles(items));
  EXPECT_EQ(items[0].id, "compile");
  EXPECT_EQ(items[0].detail, "Ctrl+B");
  EXPECT_EQ(items[0].system_image, "hammer");
  EXPECT_EQ(items[9].id, "live-reload");
  EXPECT_EQ(items[10].title, "Discard All Studio Note Edits");
  EXPECT_EQ(items[10].detail, "");
  EXPECT_EQ(items[11].id, "space-code");
  EXPECT_EQ(items[11].title, "Show Code");
  EXPECT_EQ(items[11].detail, "Ctrl+1");
  EXPECT_EQ(items[11].system_image, "chevron.left.forwardslash.chevron.right");
  EXPECT_EQ(items[19].title, "Show Assistant");
  EXPECT_EQ(items[19].detail, "Ctrl+9");

  const std::vector<std::string> all = titles(items);
  // "show" is a prefix of items 11 to 19, so they all score 0 and keep their table order.
  EXPECT_EQ(titles(filter_palette(PaletteMode::commands, "show", items)),
            (std::vector<std::string>(all.begin() + 11, all.end())));
  // "Stop" itself is a prefix match, scores 0, and comes first.
  EXPECT_EQ(titles(filter_palette(PaletteMode::commands, "stop", items)).front(), "Stop");
  // Both titles score 102, so the tie keeps table order: Cycle before Metronome.
  EXPECT_EQ(titles(filter_palette(PaletteMode::commands, "tgl", items)),
            (std::vector<std::string>{"Toggle Cycle", "Toggle Metronome"}));
  EXPECT_TRUE(filter_palette(PaletteMode::commands, "qqq", items).empty());
}

// A compiled model that is not playing and has live reload off gives the base titles.
TEST(PaletteEntries, CommandEntriesRunTheirRowsTitledByTheWindow) {
  std::vector<std::string> ran;
  CommandContext stopped;
  stopped.has_model = true;
  stopped.live_reload = false;
  const std::vector<PaletteItem> items = commands(stopped, ran);
  EXPECT_EQ(titles(items), (std::vector<std::string>{
                               "Compile", "Play", "Stop", "Return to Start", "Format Source", "Jump to Definition",
                               "Render to Audio File\u2026", "Toggle Cycle", "Toggle Metronome",
                               "Turn Live Reload On", "Discard All Studio Note Edits", "Show Code", "Show Compiler",
                               "Show Studio", "Show WaveLab", "Show Instruments", "Show Score", "Show Docs",
                               "Show Library", "Show Assistant"}));
  // Each entry runs its own row of the table, the one its id names.
  for (const auto& item : items) item.action();
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item.id);
  // ran was filled in the order the actions ran, so matching the ids shows that each entry runs
  // its own row.
  EXPECT_EQ(ran, ids);

  // ran is not cleared before this call, and it is not checked again afterwards.
  CommandContext playing = stopped;
  playing.playing = true;
  playing.live_reload = true;
  const std::vector<PaletteItem> now = commands(playing, ran);
  // Playing turns entry 1 into "Pause", and with live reload on, entry 9 offers to turn it off.
  EXPECT_EQ(now[1].title, "Pause");
  EXPECT_EQ(now[9].title, "Turn Live Reload Off");
}

TEST(PaletteEntries, FilesSymbolsAndHits) {
  FakeTarget target;
  tonvel_bridge::DocumentSymbol inner{"hook", "pattern", std::nullopt, 40, 60, {}};
  tonvel_bridge::DocumentSymbol outer{"Song", "composition", std::nullopt, 10, 90, {inner}};
  tonvel_bridge::DocumentSymbol after{"riff", "pattern", std::nullopt, 95, 99, {}};
  // Flattening is depth-first: outer, then its child hook, then after. That puts hook at index 1.
  std::vector<PaletteSymbol> symbols = flatten_symbols("lib/parts.tonvel", {outer, after});
  ASSERT_EQ(symbols.size(), 3u);
  EXPECT_EQ(symbols[1].symbol.name, "hook");

  // Files come first, then symbols, giving 2 + 3 = 5 entries. A symbol's id joins its path, its
  // start offset 40 and its name. A file's title is its last path component.
  std::vector<PaletteItem> items = open_items(target, {"main.tonvel", "lib/parts.tonvel"}, symbols);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[1].id, "file-lib/parts.tonvel");
  EXPECT_EQ(items[1].title, "parts.tonvel");
  EXPECT_EQ(items[1].detail, "lib/parts.tonvel");
  EXPECT_EQ(items[3].id, "sym-lib/parts.tonvel-40-hook");
  EXPECT_EQ(items[3].detail, "pattern · parts.tonvel");
  EXPECT_EQ(titles(filter_palette(PaletteMode::open, "zzz", items)), std::vector<std::string>{});
  // Running an action twice records two opens. A symbol reveals from its start to that same start,
  // which gives 40-40.
  items[1].action();
  items[1].action();
  items[3].action();

  const auto texts = project();
  // The hits match search_project's five. The id carries the byte start 12, and the detail reads
  // path:line.
  const std::vector<PaletteItem> hits = search_items(target, ProjectTexts(texts.begin(), texts.end()), "play");
  ASSERT_EQ(hits.size(), 5u);
  EXPECT_EQ(hits[2].id, "hit-b.tonvel-12");
  EXPECT_EQ(hits[2].title, "PLAY d4");
  EXPECT_EQ(hits[2].detail, "b.tonvel:3");
  // Search entries are never re-ranked by the fuzzy score.
  EXPECT_EQ(titles(filter_palette(PaletteMode::search, "play", hits)), titles(hits));
  // A hit reveals its own byte range, 12 to 16.
  hits[2].action();
  EXPECT_EQ(target.calls, (std::vector<std::string>{"open lib/parts.tonvel", "open lib/parts.tonvel",
                                                     "reveal lib/parts.tonvel 40-40", "reveal b.tonvel 12-16"}));
}

TEST(PaletteEntries, ModesSelectionAndMessages) {
  // Only the exact lower-case names are accepted; other case, an empty string or another word
  // gives nullopt.
  EXPECT_EQ(palette_mode("commands"), PaletteMode::commands);
  EXPECT_EQ(palette_mode("open"), PaletteMode::open);
  EXPECT_EQ(palette_mode("search"), PaletteMode::search);
  for (const char* raw : {"Commands", "", "find"}) EXPECT_EQ(palette_mode(raw), std::nullopt) << raw;
  EXPECT_EQ(palette_placeholder(PaletteMode::open), "Open a file or go to a symbol");

  struct Step {
    int selection;
    std::size_t count;
    int down;
  };
  // With no items the selection stays at 0, and it stops at the last index, count - 1. With 200
  // items it still stops at 99.
  for (const Step& s : {Step{0, 0, 0}, Step{0, 1, 0}, Step{0, 5, 1}, Step{4, 5, 4}, Step{98, 200, 99},
                        Step{99, 200, 99}}) {
    EXPECT_EQ(selection_down(s.selection, s.count), s.down) << s.selection << " of " << s.count;
  }
  // Moving up stops at 0.
  EXPECT_EQ(selection_up(0), 0);
  EXPECT_EQ(selection_up(3), 2);

  // In search mode a query under two characters asks for more; any other empty result says "No
  // match."
  EXPECT_EQ(palette_empty_message(PaletteMode::search, "p"), "Type at least two characters.");
  EXPECT_EQ(palette_empty_message(PaletteMode::search, "pq"), "No match.");
  EXPECT_EQ(palette_empty_message(PaletteMode::open, ""), "No match.");
}

}  // namespace
}  // namespace tonvel_ui::core
