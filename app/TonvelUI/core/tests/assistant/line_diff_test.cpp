/*
 * Tests DiffLine::between, which splits two texts on line feeds and keeps `context` unchanged
 * lines around each change. A gap marker line stands in for any longer unchanged stretch between
 * two changes. It also checks how proposal_diff_rows turns diff lines into prefixed, capped
 * display rows. It covers line_counts and its shrink warning, and checks that ProposalDiffs
 * computes a proposal's diff only once and then hands back the same vector.
 */
#include "tonvel_ui/core/assistant/line_diff.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tonvel_ui/core/assistant/assistant_records.hpp"

namespace tonvel_ui::core {
namespace {

using DiffKind = DiffLine::Kind;

DiffLine same(std::string text) { return {DiffKind::Same, std::move(text)}; }
DiffLine removed(std::string text) { return {DiffKind::Removed, std::move(text)}; }
DiffLine added(std::string text) { return {DiffKind::Added, std::move(text)}; }
// A gap is a Same line whose text is kDiffGapMarker, so it compares equal only to that exact
// marker line.
DiffLine gap() { return same(std::string(kDiffGapMarker)); }

// Lines "1" … "count", each ended by a line feed but the last.
std::string numbered_lines(int count) {
  std::string text;
  // No line feed follows the last number, so numbered_lines(3) is "1\n2\n3", and numbered_lines(0)
  // is the empty text.
  for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + std::to_string(i);
  return text;
}

// The numbered lines with lines `changed` replaced by "x<line>".
std::string with_changes(int count, std::vector<int> changed) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    const bool change = std::ranges::find(changed, i) != changed.end();
    // For example, with_changes(5, {2}) gives "1\nx2\n3\n4\n5".
    text += std::string(i > 1 ? "\n" : "") + (change ? "x" : "") + std::to_string(i);
  }
  return text;
}

TEST(DiffLine, Between) {
  struct Case {
    const char* name;
    std::string old_text;
    std::string new_text;
    int context;
    std::vector<DiffLine> lines;
  };
  // The cases pin these rules. A gap appears only when the unchanged run between two changes is
  // longer than twice the context: with context 2, five unchanged lines show two on each side and
  // hide one behind a gap, while four show in full. Identical texts give no lines at all. On a
  // tie, the removed line comes before the added one.
  const Case cases[] = {
      {"a changed line", "a\nb\nc", "a\nB\nc", 2, {same("a"), removed("b"), added("B"), same("c")}},
      {"identical texts", "a\nb", "a\nb", 2, {}},
      {"one line each, a tie removes first", "a", "b", 2, {removed("a"), added("b")}},
      {"the empty text is one empty line", "", "x", 2, {removed(""), added("x")}},
      {"a final line feed makes an empty last line", "a\n", "a", 2, {same("a"), removed("")}},
      {"a carriage return stays in its line", "a\r\nb", "a\nb", 2, {removed("a\r"), added("a"), same("b")}},
      {"one change among 30 lines",
       numbered_lines(30),
       with_changes(30, {10}),
       2,
       {same("8"), same("9"), removed("10"), added("x10"), same("11"), same("12")}},
      {"five unchanged lines between two changes",
       numbered_lines(20),
       with_changes(20, {5, 11}),
       2,
       {same("3"), same("4"), removed("5"), added("x5"), same("6"), same("7"), gap(), same("9"), same("10"),
        removed("11"), added("x11"), same("12"), same("13")}},
      {"four unchanged lines between two changes",
       numbered_lines(20),
       with_changes(20, {5, 10}),
       2,
       {same("3"), same("4"), removed("5"), added("x5"), same("6"), same("7"), same("8"), same("9"), removed("10"),
        added("x10"), same("11"), same("12")}},
      {"no context", "a\nb\nc", "A\nb\nC", 0, {removed("a"), added("A"), gap(), removed("c"), added("C")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiffLine::between(c.old_text, c.new_text, c.context), c.lines);
  }
}

// 2001 × 2000 = 4,002,000 cells is past the four-million limit, so only the line counts are given.
// 2000 × 2000 = 4,000,000 is not past it and is diffed in full.
TEST(DiffLine, LargeTextsGiveOnlyTheirCountsPastFourMillionCells) {
  EXPECT_EQ(DiffLine::between(numbered_lines(2001), numbered_lines(2000), 2),
            (std::vector<DiffLine>{removed("(2001 lines)"), added("(2000 lines)")}));
  // 2000 × 2000 cells is still compared line by line.
  EXPECT_EQ(
      DiffLine::between(numbered_lines(2000), with_changes(2000, {1000}), 2),
      (std::vector<DiffLine>{same("998"), same("999"), removed("1000"), added("x1000"), same("1001"), same("1002")}));
}

TEST(ProposalCardDiff, RowsAreMarkedAndCapped) {
  const std::vector<DiffLine> lines = DiffLine::between("a\nb\nc", "a\nB\nc", 2);
  // A Same row is prefixed with two spaces, a Removed row with a minus sign (U+2212) and a space,
  // and an Added row with "+ ".
  EXPECT_EQ(proposal_diff_rows(lines), (std::vector<DiffRow>{{DiffKind::Same, "  a"},
                                                             {DiffKind::Removed, "\u2212 b"},
                                                             {DiffKind::Added, "+ B"},
                                                             {DiffKind::Same, "  c"}}));
  // The empty text counts as one empty line, so removing 150 lines and adding that one gives 151
  // diff lines.
  const std::vector<DiffLine> long_diff = DiffLine::between(numbered_lines(150), "", 2);
  ASSERT_EQ(long_diff.size(), 151u);
  std::vector<DiffLine> longer = long_diff;
  longer.insert(longer.end(), long_diff.begin(), long_diff.end());
  // Doubling the diff gives 302 lines, which is more than the cap. The last kept row is still an
  // ordinary diff row.
  const std::vector<DiffRow> rows = proposal_diff_rows(longer);
  ASSERT_EQ(rows.size(), kMaxProposalDiffRows);
  EXPECT_EQ(rows.back().text, "\u2212 49");
}

TEST(ProposalCardDiff, LineCountsWarnWhenTheNewTextShrinksBelowHalf) {
  // 15 is exactly half of 30, which is not below half, so there is no warning; 14 lines would
  // trigger it.
  const LineCounts halved = line_counts(numbered_lines(30), numbered_lines(15));
  EXPECT_EQ(halved.text(), "Lines: 30 \u2192 15");
  EXPECT_FALSE(halved.shrinks());
  EXPECT_TRUE(line_counts(numbered_lines(30), numbered_lines(14)).shrinks());
  // The empty text counts as one line, and "a\n" counts as two because of its empty last line.
  EXPECT_EQ(line_counts("", "a\n").text(), "Lines: 1 \u2192 2");
}

TEST(ProposalCardDiff, EachProposalIsDiffedOnce) {
  PatchProposal first;
  first.old_text = "a\nb";
  first.new_text = "a\nc";
  // The copy gets a fresh id and different new text, so it must get its own diff rather than
  // first's cached one.
  PatchProposal second = first;
  second.id = tonvel_project::Uuid::random();
  second.new_text = "z";
  ProposalDiffs diffs;
  const std::vector<DiffLine>* lines = &diffs.lines(first);
  EXPECT_EQ(*lines, (std::vector<DiffLine>{same("a"), removed("b"), added("c")}));
  // Comparing addresses shows that the second call returns the cached vector instead of diffing
  // again.
  EXPECT_EQ(&diffs.lines(first), lines);
  EXPECT_EQ(diffs.lines(second), (std::vector<DiffLine>{removed("a"), removed("b"), added("z")}));
}

}  // namespace
}  // namespace tonvel_ui::core
