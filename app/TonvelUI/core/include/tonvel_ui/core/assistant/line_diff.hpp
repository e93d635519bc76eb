#pragma once
// The line diff a proposal card shows: the old and the new text of a file
// compared line by line (longest common subsequence), each change with a
// few unchanged lines around it, and what the card writes for it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_project/uuid.hpp"

namespace tonvel_ui::core {

struct PatchProposal;

struct DiffLine {
  // `Same` also marks left-out unchanged lines, with the text "⋯".
  enum class Kind : std::uint8_t { Same, Removed, Added };

  Kind kind = Kind::Same;
  // The line without its line feed.
  std::string text;

  // The lines of `old_text` and `new_text` (cut at every line feed: a text
  // without one is one line, "" is one empty line) compared exactly, with
  // `context` (at least 0) unchanged lines kept before and after each
  // change. A changed line shows as its removal, then its addition. Left-out
  // lines between two kept stretches become one "⋯" line; those before the
  // first and after the last change are dropped, so identical texts give no
  // line. When the table would exceed kMaxDiffCells (old lines × new lines),
  // only the counts: removed "(M lines)" and added "(N lines)".
  static std::vector<DiffLine> between(std::string_view old_text, std::string_view new_text, int context);

  bool operator==(const DiffLine&) const = default;
};

// The largest comparison table, in cells: about 2000 × 2000 lines, some
// 16 MB of table and a few milliseconds.
inline constexpr std::int64_t kMaxDiffCells = 4'000'000;
// What stands for unchanged lines left out between two changes.
inline constexpr std::string_view kDiffGapMarker = "\u22EF";

// How the proposal card shows a diff: two unchanged lines around each change,
// at most 200 rows.
inline constexpr int kProposalDiffContext = 2;
inline constexpr std::size_t kMaxProposalDiffRows = 200;

// One row of the card: the line's kind and its text with its mark: two
// spaces for an unchanged line, "− " (U+2212) for a removed one, "+ " for an
// added one.
struct DiffRow {
  DiffLine::Kind kind = DiffLine::Kind::Same;
  std::string text;

  bool operator==(const DiffRow&) const = default;
};

// The first 200 lines of a diff as the card writes them.
std::vector<DiffRow> proposal_diff_rows(const std::vector<DiffLine>& lines);

// The line counts of a proposal, as the diff counts lines: "Lines: M → N".
// A new text with less than half the old text's lines is likely a piece of
// the file rather than all of it; the card then warns.
struct LineCounts {
  std::size_t old_lines = 0;
  std::size_t new_lines = 0;

  std::string text() const;
  bool shrinks() const { return 2 * new_lines < old_lines; }

  bool operator==(const LineCounts&) const = default;
};

inline constexpr std::string_view kShrinkWarning = "The new text has less than half the lines of the current file.";

LineCounts line_counts(std::string_view old_text, std::string_view new_text);

// The card's diff of each proposal, computed once per proposal id: a
// proposal's texts never change, and the card is drawn far more often.
class ProposalDiffs {
 public:
  const std::vector<DiffLine>& lines(const PatchProposal& proposal);
  void clear() { diffs_.clear(); }

 private:
  std::map<tonvel_project::Uuid, std::vector<DiffLine>> diffs_;
};

}  // namespace tonvel_ui::core
