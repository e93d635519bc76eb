/*
 * Tests the markdown reader used by the manual: inline runs, heading anchors, line checks for list
 * markers, rules, table separators and cells, and parsing whole documents into blocks. Each test
 * feeds literal text and compares the result, built with the T, C, S, E and L helpers, so a
 * failure shows which rule misfired. Many cases pin down inputs that stay plain text.
 */
#include "tonvel_ui/core/manual/markdown.hpp"

#include <gtest/gtest.h>

namespace tonvel_ui::core {
namespace {

using BlockKind = MarkdownBlock::Kind;

}  // namespace

// Failures print runs as a readable tree.
void PrintTo(const MarkdownInline& run, std::ostream* os) {
  // Indexed by the kind's numeric value, so these names must follow the enum's order.
  static const char* const names[] = {"text", "code", "strong", "emphasis", "link"};
  *os << names[static_cast<int>(run.kind)] << "(\"" << run.text << "\"";
  for (const MarkdownInline& child : run.children) {
    *os << ", ";
    PrintTo(child, os);
  }
  *os << ")";
}

namespace {

MarkdownInline T(std::string s) { return MarkdownInline::plain_text(std::move(s)); }
MarkdownInline C(std::string s) { return MarkdownInline::code_span(std::move(s)); }
MarkdownInline S(MarkdownRuns r) { return MarkdownInline::strong(std::move(r)); }
MarkdownInline E(MarkdownRuns r) { return MarkdownInline::emphasis(std::move(r)); }
MarkdownInline L(MarkdownRuns r, std::string target) { return MarkdownInline::link(std::move(r), std::move(target)); }

std::vector<BlockKind> kinds(const std::vector<MarkdownBlock>& blocks) {
  std::vector<BlockKind> out;
  for (const MarkdownBlock& b : blocks) out.push_back(b.kind);
  return out;
}

// Code spans are found first, so marks inside backticks stay literal. Strong closes at the first
// later **, leaving the inner *it unmatched, and an asterisk can't open before a space or close
// after one. A backslash escapes punctuation only, so \q stays as written. Underscores never
// emphasize.
TEST(MarkdownInlineReading, Rules) {
  struct Case {
    const char* text;
    MarkdownRuns runs;
  };
  const Case cases[] = {
      {"plain", {T("plain")}},
      {"a `x|*y*` b", {T("a "), C("x|*y*"), T(" b")}},
      {"``", {C("")}},
      {"a ` b", {T("a ` b")}},
      {"**bold *it*** x", {S({T("bold *it")}), T("* x")}},  // the first "**" closes
      {"**a *b* c**", {S({T("a "), E({T("b")}), T(" c")})}},
      {"**a** and **b**", {S({T("a")}), T(" and "), S({T("b")})}},
      {"****", {T("****")}},
      {"* a*", {T("* a*")}},                    // an asterisk before a space never opens
      {"*a *b*", {T("*a "), E({T("b")})}},      // the first closer follows a space
      {"*a*", {E({T("a")})}},
      {"**", {T("**")}},
      {"[the meter](meter.md#odd)", {L({T("the meter")}, "meter.md#odd")}},
      {"[](x)", {L({}, "x")}},
      {"[a](", {T("[a](")}},                    // no closing parenthesis
      {"[a] (b)", {T("[a] (b)")}},
      {"\\[a\\](b)", {T("[a](b)")}},
      {"\\*not\\* \\q", {T("*not* \\q")}},
      {"a\\", {T("a\\")}},
      {"_under_ ![i](p)", {T("_under_ !"), L({T("i")}, "p")}},
      {"`x\xCC\x81 y`", {C("x\xCC\x81 y")}},  // the accent stays with its letter
  };
  for (const Case& c : cases) EXPECT_EQ(markdown::parse_inline(c.text), c.runs) << c.text;
}

TEST(MarkdownInlineReading, ABacktickCarryingACombiningMarkIsNotABacktick) {
  EXPECT_EQ(markdown::parse_inline("`\xCC\x81 a `"), (MarkdownRuns{T("`\xCC\x81 a `")}));
}

// Flattening keeps link text and code contents, but not link targets.
TEST(MarkdownInlineReading, PlainTextDropsLinkTargets) {
  EXPECT_EQ(plain(markdown::parse_inline("The `tempo` **key[word](x)**")), "The tempo keyword");
}

// *a* is emphasis and the next a is text, four characters per pair. So 100000 characters give
// 25000 pairs, or 50000 runs.
TEST(MarkdownInlineReading, LongLineOfOpeningMarksStaysLinear) {
  std::string line;
  for (int i = 0; i < 50000; ++i) line += "*a";
  const MarkdownRuns runs = markdown::parse_inline(line);
  ASSERT_EQ(runs.size(), 50000u);
  EXPECT_EQ(runs[0], E({T("a")}));
  EXPECT_EQ(runs[1], T("a"));
}

// Anchors lowercase with the full Unicode mapping and turn each space or underscore into a hyphen,
// without collapsing or trimming. Other punctuation is dropped and non-ASCII letters and digits
// are kept.
TEST(MarkdownAnchor, Table) {
  struct Case {
    const char* plain;
    const char* anchor;
  };
  const Case cases[] = {
      {"The tempo keyword", "the-tempo-keyword"},
      {"A  B", "a--b"},
      {" x_y-z ", "-x-y-z-"},
      {"Odd meters (5/4)!", "odd-meters-54"},
      {"\xC3\x89tude \xD9\xA3", "\xC3\xA9tude-\xD9\xA3"},
      {"Stra\xC3\x9F" "e", "stra\xC3\x9F" "e"},
      {"\xC4\xB0", "i\xCC\x87"},  // the full lower-case mapping
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(markdown::anchor(c.plain), c.anchor) << c.plain;
}

// A marker is - or *, or one to three number characters and a dot, followed by a space; only
// spaces may indent it. Content starts after that one space, so a second space stays in it. Any
// Unicode number character counts as a digit.
TEST(MarkdownLineTests, ListMarkers) {
  struct Case {
    const char* line;
    std::optional<MarkdownListMarker> marker;
  };
  const Case cases[] = {
      {"- a", MarkdownListMarker{0, false, "a"}},
      {"  *  b ", MarkdownListMarker{2, false, " b "}},
      {"1. x", MarkdownListMarker{0, true, "x"}},
      {"123. x", MarkdownListMarker{0, true, "x"}},
      {"\xD9\xA3. x", MarkdownListMarker{0, true, "x"}},   // an Arabic-Indic digit
      {"\xC2\xBD. ", MarkdownListMarker{0, true, ""}},     // a fraction is a number
      {"- - -", MarkdownListMarker{0, false, "- -"}},
      {"1234. x", std::nullopt},
      {"1) x", std::nullopt},
      {"+ x", std::nullopt},
      {"1.x", std::nullopt},
      {"-x", std::nullopt},
      {"\t- x", std::nullopt},                             // only spaces indent
      {"\xC2\xA0- x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(markdown::list_marker(c.line), c.marker) << c.line;
}

// A rule is three or more of one mark, - or *, with spaces only around it. A separator needs at
// least one dash in every cell, and colons are allowed.
TEST(MarkdownLineTests, RulesAndSeparators) {
  EXPECT_TRUE(markdown::is_rule("---"));
  EXPECT_TRUE(markdown::is_rule("  ***** "));
  EXPECT_FALSE(markdown::is_rule("--"));
  EXPECT_FALSE(markdown::is_rule("-*-"));
  EXPECT_FALSE(markdown::is_rule("___"));
  EXPECT_FALSE(markdown::is_rule("- - -"));
  EXPECT_TRUE(markdown::is_separator("|---|:-:|"));
  EXPECT_TRUE(markdown::is_separator(" | - | "));
  EXPECT_FALSE(markdown::is_separator("|:|"));
  EXPECT_FALSE(markdown::is_separator("---|---"));
  EXPECT_FALSE(markdown::is_separator("|--x|"));
}

// Pipes inside code spans, or escaped, do not split cells. Only the outer pipes are dropped, so ||
// holds one empty cell and a lone | holds none.
TEST(MarkdownCells, PipesOutsideAndInsideCode) {
  EXPECT_EQ(markdown::cells("| a | `x|y` | c\\|d |"),
            (std::vector<MarkdownRuns>{{T("a")}, {C("x|y")}, {T("c|d")}}));
  EXPECT_EQ(markdown::cells("| `a\\|b` |"), (std::vector<MarkdownRuns>{{C("a|b")}}));
  EXPECT_EQ(markdown::cells("a | b"), (std::vector<MarkdownRuns>{{T("a")}, {T("b")}}));
  // Only one blank cell is dropped on each side: the outer pipes.
  EXPECT_EQ(markdown::cells("| | x | |"), (std::vector<MarkdownRuns>{{}, {T("x")}, {}}));
  EXPECT_EQ(markdown::cells("||"), (std::vector<MarkdownRuns>{{}}));
  EXPECT_EQ(markdown::cells("|"), (std::vector<MarkdownRuns>{}));
  EXPECT_EQ(markdown::cells("| a || b |"), (std::vector<MarkdownRuns>{{T("a")}, {}, {T("b")}}));
}

// A heading needs no space after its hashes and takes at most six; a seventh # is text. Any indent
// makes a paragraph. Anchors come from plain text, so markup leaves them unchanged and duplicates
// stay equal.
TEST(MarkdownBlocks, Headings) {
  const auto blocks = markdown::parse("#Word\n####### x\n  # indented\n#\n## The `tempo` **keyword**\n## The tempo keyword");
  ASSERT_EQ(kinds(blocks), (std::vector<BlockKind>{BlockKind::heading, BlockKind::heading, BlockKind::paragraph, BlockKind::heading,
                                              BlockKind::heading, BlockKind::heading}));
  EXPECT_EQ(blocks[0].level, 1);
  EXPECT_EQ(blocks[0].inlines, (MarkdownRuns{T("Word")}));
  EXPECT_EQ(blocks[1].level, 6);
  EXPECT_EQ(blocks[1].inlines, (MarkdownRuns{T("# x")}));
  EXPECT_EQ(blocks[2].inlines, (MarkdownRuns{T("# indented")}));
  EXPECT_EQ(blocks[3].level, 1);
  EXPECT_TRUE(blocks[3].inlines.empty());
  EXPECT_EQ(blocks[3].anchor, "");
  EXPECT_EQ(blocks[4].anchor, "the-tempo-keyword");
  EXPECT_EQ(blocks[5].anchor, blocks[4].anchor);
}

// Three backticks open a fence, and the rest of the line is its trimmed info. Content keeps its
// indentation and closes only on exactly three backticks. When unclosed, every remaining line is
// kept with a newline after it.
TEST(MarkdownBlocks, Fences) {
  struct Case {
    const char* document;
    const char* info;
    const char* text;
    std::size_t blocks;
  };
  const Case cases[] = {
      {"``` tonvel, fragment \n  a\n\n b\n  ```  \nafter", "tonvel, fragment", "  a\n\n b", 2},
      {"```\r\nx\r\n```\r\n", "", "x", 1},
      {"```\na", "", "a\n", 1},                 // unclosed: to the end, the added empty line included
      {"```\na\n", "", "a\n\n", 1},
      {"```\na\n````\nb", "", "a\n````\nb\n", 1},  // four backticks do not close
      {"````x\na\n```", "`x", "a", 1},
  };
  for (const Case& c : cases) {
    const auto blocks = markdown::parse(c.document);
    ASSERT_EQ(blocks.size(), c.blocks) << c.document;
    EXPECT_EQ(blocks[0].kind, BlockKind::code) << c.document;
    EXPECT_EQ(blocks[0].info, c.info) << c.document;
    EXPECT_EQ(blocks[0].text, c.text) << c.document;
  }
}

// A comment hides every line from its opening up to the line holding -->, including text after the
// close. If it never closes, it hides to the end. It also ends the paragraph before it.
TEST(MarkdownBlocks, CommentsHideWholeLines) {
  EXPECT_TRUE(markdown::parse("<!-- a --> b").empty());
  EXPECT_EQ(kinds(markdown::parse("<!--\nhidden\n-->tail\ntext")), (std::vector<BlockKind>{BlockKind::paragraph}));
  EXPECT_TRUE(markdown::parse("<!-- open\n# hidden\ntext").empty());
  EXPECT_EQ(markdown::parse("text\n<!-- x -->\nmore")[0].inlines, (MarkdownRuns{T("text")}));
}

// After a paragraph, --- is a rule, not a heading underline. Spaced marks read as list items, and
// ___ is no rule.
TEST(MarkdownBlocks, RulesAgainstItemsAndParagraphs) {
  const auto blocks = markdown::parse("para\n---\n- - -\n***\n* * *\n___");
  ASSERT_EQ(kinds(blocks), (std::vector<BlockKind>{BlockKind::paragraph, BlockKind::rule, BlockKind::list, BlockKind::rule, BlockKind::list,
                                              BlockKind::paragraph}));
  EXPECT_EQ(blocks[2].items[0].inlines, (MarkdownRuns{T("- -")}));
  EXPECT_EQ(blocks[4].items[0].inlines, (MarkdownRuns{T("* *")}));
}

// Paragraph lines are trimmed and joined with one space. A line starting with | opens a new
// paragraph, but with no separator below it stays text. An indented # continues it, while an
// unindented > starts a quote.
TEST(MarkdownBlocks, Paragraphs) {
  const auto blocks = markdown::parse("  one\n  two  \n| not a table\nthree\n  # four\n> q");
  ASSERT_EQ(kinds(blocks), (std::vector<BlockKind>{BlockKind::paragraph, BlockKind::paragraph, BlockKind::quote}));
  EXPECT_EQ(blocks[0].inlines, (MarkdownRuns{T("one two")}));
  EXPECT_EQ(blocks[1].inlines, (MarkdownRuns{T("| not a table three # four")}));
}

// Quote lines join with single spaces, so the empty > line yields the two spaces before c. d has
// no > and ends the quote.
TEST(MarkdownBlocks, QuotesHaveNoLazyContinuation) {
  const auto blocks = markdown::parse(">  a *b*\n>\n>c\nd\n > e");
  ASSERT_EQ(kinds(blocks), (std::vector<BlockKind>{BlockKind::quote, BlockKind::paragraph}));
  EXPECT_EQ(blocks[0].inlines, (MarkdownRuns{T("a "), E({T("b")}), T("  c")}));
  EXPECT_EQ(blocks[1].inlines, (MarkdownRuns{T("d > e")}));
}

// Rows are fitted to the header's width: a short row is padded with empty cells and a long one
// loses its extra cells. A line without a pipe ends the table.
TEST(MarkdownBlocks, Tables) {
  const auto blocks = markdown::parse("| A | B |\n|:--|--:|\n| 1 |\n| 1 | 2 | 3 |\n  | x | `a|b` |\nafter");
  ASSERT_EQ(kinds(blocks), (std::vector<BlockKind>{BlockKind::table, BlockKind::paragraph}));
  const MarkdownBlock& t = blocks[0];
  EXPECT_EQ(t.header, (std::vector<MarkdownRuns>{{T("A")}, {T("B")}}));
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0], (std::vector<MarkdownRuns>{{T("1")}, {}}));
  EXPECT_EQ(t.rows[1], (std::vector<MarkdownRuns>{{T("1")}, {T("2")}}));
  EXPECT_EQ(t.rows[2], (std::vector<MarkdownRuns>{{T("x")}, {C("a|b")}}));
}

// c is the second child of a, not a child of b, and the indented unmarked line continues c. A
// blank line between items keeps the list, but an unindented line after a blank ends it.
TEST(MarkdownBlocks, ListIndentsAndContinuations) {
  const auto blocks = markdown::parse("- a\n  - b\n    - c\n  more c\n- d\n\n- e\nnot item");
  ASSERT_EQ(kinds(blocks), (std::vector<BlockKind>{BlockKind::list, BlockKind::paragraph}));
  const MarkdownBlock& list = blocks[0];
  EXPECT_FALSE(list.ordered);
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0].inlines, (MarkdownRuns{T("a")}));
  ASSERT_EQ(list.items[0].children.size(), 2u);
  EXPECT_EQ(list.items[0].children[1].inlines, (MarkdownRuns{T("c more c")}));
  EXPECT_EQ(list.items[1].inlines, (MarkdownRuns{T("d")}));
  EXPECT_EQ(list.items[2].inlines, (MarkdownRuns{T("e")}));
}

// A marker of the other kind starts a new list unless it is indented by two or more under an item.
// After a blank line, even an indented one starts a new list.
TEST(MarkdownBlocks, ListKindChanges) {
  struct Case {
    const char* document;
    std::vector<BlockKind> kinds;
    std::vector<std::size_t> top_items;  // per list block
  };
  const Case cases[] = {
      {"1. a\n- b", {BlockKind::list, BlockKind::list}, {1, 1}},
      {"1. a\n  - b", {BlockKind::list}, {1}},         // a child of the ordered item
      {"1. a\n - b", {BlockKind::list, BlockKind::list}, {1, 1}},  // indent 1 still ends the list
      {"- a\n\n- b", {BlockKind::list}, {2}},
      {"- a\n\n  1. b", {BlockKind::list, BlockKind::list}, {1, 1}},  // other kind after a blank, indented
      {"  - a\n- b", {BlockKind::list}, {2}},           // an indented first entry is top-level
      {"- a\n\ntext", {BlockKind::list, BlockKind::paragraph}, {1}},
      {"- a\n\n", {BlockKind::list}, {1}},
  };
  for (const Case& c : cases) {
    const auto blocks = markdown::parse(c.document);
    ASSERT_EQ(kinds(blocks), c.kinds) << c.document;
    std::size_t list = 0;
    for (const MarkdownBlock& b : blocks) {
      if (b.kind != BlockKind::list) continue;
      EXPECT_EQ(b.items.size(), c.top_items[list++]) << c.document;
    }
  }
  EXPECT_TRUE(markdown::parse("\xC2\xBD. half")[0].ordered);
}

// Empty, blank-only and invalid UTF-8 input all return normally, and bytes that are not UTF-8
// still yield blocks.
TEST(MarkdownBlocks, ToleratesAnything) {
  EXPECT_TRUE(markdown::parse("").empty());
  EXPECT_TRUE(markdown::parse("\n\r\n \t\xC2\xA0\n").empty());
  const std::string bad = "\xFF\xFE# \xC3\n|\xC3|\n|-|\n- \xE2\x82\n`\xF0\x9F";
  EXPECT_FALSE(markdown::parse(bad).empty());
}

}  // namespace
}  // namespace tonvel_ui::core
