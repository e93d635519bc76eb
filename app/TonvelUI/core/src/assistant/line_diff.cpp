/*
 * Builds a line diff of two texts from a longest-common-subsequence table, then keeps only changed
 * lines with some context around them and marks skipped stretches with a gap line.
 * DiffLine::between is the entry point. proposal_diff_rows turns its lines into marked rows, and
 * ProposalDiffs caches one diff per proposal id. Texts whose line counts multiply past
 * kMaxDiffCells get a two-line summary instead of the quadratic table.
 */
#include "tonvel_ui/core/assistant/line_diff.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "tonvel_ui/core/assistant/assistant_records.hpp"

namespace tonvel_ui::core {
namespace {

// Splits on '\n' alone and always yields at least one line: "" gives one empty line, and "a\n"
// gives "a" and "".
std::vector<std::string_view> diff_lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// Each distinct line as a small number, so that the table compares numbers
// rather than texts.
struct LineIds {
  std::vector<std::int32_t> old_ids;
  std::vector<std::int32_t> new_ids;
};

LineIds line_ids(const std::vector<std::string_view>& old_lines, const std::vector<std::string_view>& new_lines) {
  std::unordered_map<std::string_view, std::int32_t> ids;
  ids.reserve(old_lines.size() + new_lines.size());
  const auto id_of = [&ids](std::string_view line) {
    // The new id is the count of distinct lines seen so far, so ids run 0, 1, 2, and so on. The
    // views point into the two texts, which must outlive the map.
    return ids.try_emplace(line, static_cast<std::int32_t>(ids.size())).first->second;
  };
  LineIds out;
  out.old_ids.reserve(old_lines.size());
  out.new_ids.reserve(new_lines.size());
  for (std::string_view line : old_lines) out.old_ids.push_back(id_of(line));
  for (std::string_view line : new_lines) out.new_ids.push_back(id_of(line));
  return out;
}

// Every line of both texts in diff order, before the unchanged ones are
// thinned out.
std::vector<DiffLine> full_diff(const std::vector<std::string_view>& old_lines,
                                const std::vector<std::string_view>& new_lines) {
  const std::size_t m = old_lines.size();
  const std::size_t n = new_lines.size();
  const LineIds ids = line_ids(old_lines, new_lines);
  // table[i * width + j]: the longest common subsequence of the old lines
  // from i and the new lines from j. Row m and column n stay 0.
  const std::size_t width = n + 1;
  std::vector<std::int32_t> table((m + 1) * width, 0);
  for (std::size_t i = m; i-- > 0;) {
    std::int32_t* row = &table[i * width];
    const std::int32_t* below = row + width;
    const std::int32_t old_id = ids.old_ids[i];
    for (std::size_t j = n; j-- > 0;) {
      // Equal lines extend the diagonal below-right by one; otherwise the cell takes the better of
      // skipping this old line or this new line. For old "a","b" and new "b": cell (1,0) is 1 and
      // cell (0,0) is max(1, 0) = 1.
      row[j] = old_id == ids.new_ids[j] ? below[j + 1] + 1 : std::max(below[j], row[j + 1]);
    }
  }
  std::vector<DiffLine> lines;
  lines.reserve(m + n);
  std::size_t i = 0;
  std::size_t j = 0;
  // Walks forward through the table; equal lines are taken together as soon as they meet.
  while (i < m && j < n) {
    if (ids.old_ids[i] == ids.new_ids[j]) {
      lines.push_back({DiffLine::Kind::Same, std::string(old_lines[i])});
      ++i;
      ++j;
    } else if (table[(i + 1) * width + j] >= table[i * width + j + 1]) {
      // On a tie the removal comes first.
      lines.push_back({DiffLine::Kind::Removed, std::string(old_lines[i++])});
    } else {
      // Here skipping the new line keeps a strictly longer common subsequence than skipping the
      // old one.
      lines.push_back({DiffLine::Kind::Added, std::string(new_lines[j++])});
    }
  }
  // Once one side runs out, the rest of the other side is all removed or all added.
  for (; i < m; ++i) lines.push_back({DiffLine::Kind::Removed, std::string(old_lines[i])});
  for (; j < n; ++j) lines.push_back({DiffLine::Kind::Added, std::string(new_lines[j])});
  return lines;
}

}  // namespace

std::vector<DiffLine> DiffLine::between(std::string_view old_text, std::string_view new_text, int context) {
  const std::vector<std::string_view> old_lines = diff_lines_of(old_text);
  const std::vector<std::string_view> new_lines = diff_lines_of(new_text);
  // The product is computed in 64 bits before the bound is checked.
  const auto cells = static_cast<std::int64_t>(old_lines.size()) * static_cast<std::int64_t>(new_lines.size());
  if (cells > kMaxDiffCells) {
    return {{Kind::Removed, fmt::format("({} lines)", old_lines.size())},
            {Kind::Added, fmt::format("({} lines)", new_lines.size())}};
  }
  std::vector<DiffLine> all = full_diff(old_lines, new_lines);
  // A negative context counts as 0, which shows changed lines only.
  const std::size_t reach = static_cast<std::size_t>(std::max(context, 0));
  std::vector<bool> shown(all.size(), false);
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k].kind == Kind::Same) continue;
    const std::size_t last = std::min(k + reach, all.size() - 1);
    for (std::size_t at = k > reach ? k - reach : 0; at <= last; ++at) shown[at] = true;
  }
  std::vector<DiffLine> kept;
  bool gap = false;
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (!shown[k]) {
      // A gap is only noted after something has been kept, and a marker only goes in before a
      // later shown line, so hidden runs at the start or end get no marker.
      gap = !kept.empty();
      continue;
    }
    // The marker is stored as an unchanged line.
    if (gap) kept.push_back({Kind::Same, std::string(kDiffGapMarker)});
    gap = false;
    kept.push_back(std::move(all[k]));
  }
  return kept;
}

std::vector<DiffRow> proposal_diff_rows(const std::vector<DiffLine>& lines) {
  std::vector<DiffRow> rows;
  // Rows past kMaxProposalDiffRows are dropped without a note.
  const std::size_t count = std::min(lines.size(), kMaxProposalDiffRows);
  rows.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    const DiffLine& line = lines[k];
    std::string_view mark = "  ";
    // Removed lines carry U+2212, the minus sign, not an ASCII hyphen.
    if (line.kind == DiffLine::Kind::Removed) mark = "\u2212 ";
    if (line.kind == DiffLine::Kind::Added) mark = "+ ";
    rows.push_back({line.kind, std::string(mark) + line.text});
  }
  return rows;
}

std::string LineCounts::text() const { return fmt::format("Lines: {} \u2192 {}", old_lines, new_lines); }

LineCounts line_counts(std::string_view old_text, std::string_view new_text) {
  // Newlines plus one, the same count diff_lines_of gives: "" counts as 1 line.
  return {static_cast<std::size_t>(std::ranges::count(old_text, '\n')) + 1,
          static_cast<std::size_t>(std::ranges::count(new_text, '\n')) + 1};
}

const std::vector<DiffLine>& ProposalDiffs::lines(const PatchProposal& proposal) {
  // Keyed by proposal id alone: a later call with the same id returns the first diff, whatever
  // that proposal's texts are now.
  auto found = diffs_.find(proposal.id);
  if (found == diffs_.end()) {
    found = diffs_.emplace(proposal.id, DiffLine::between(proposal.old_text, proposal.new_text, kProposalDiffContext))
                .first;
  }
  return found->second;
}

}  // namespace tonvel_ui::core
