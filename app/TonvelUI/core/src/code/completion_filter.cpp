/*
 * Narrows completion items to the distinct texts to insert and finds where the partly typed word
 * before the caret begins.
 */
#include "tonvel_ui/core/code/completion_filter.hpp"

#include <unordered_set>

#include "tonvel_ui/core/code/text_lines.hpp"
#include "tonvel_ui/core/source_names.hpp"
#include "tonvel_ui/core/text_case.hpp"

namespace tonvel_ui::core {

std::vector<std::string> completion_candidates(const std::vector<tonvel_bridge::CompletionItem>& items,
                                               std::string_view partial_word) {
  const std::string partial = lower_case(partial_word);
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const tonvel_bridge::CompletionItem& item : items) {
    const std::string& candidate = item.insert ? *item.insert : item.label;
    // The insert text is preferred over the label, matching is a case-insensitive prefix test, and
    // an empty partial keeps every item.
    if (!partial.empty() && !lower_case(candidate).starts_with(partial)) continue;
    // Duplicates are dropped and the first occurrence keeps its place.
    if (seen.insert(candidate).second) out.push_back(candidate);
  }
  return out;
}

std::int64_t partial_word_start(std::u16string_view text, std::int64_t caret) {
  std::int64_t start = clamp_offset(text, caret);
  while (start > 0) {
    std::int64_t before = start - 1;
    char32_t c = text[static_cast<std::size_t>(before)];
    // A low surrogate after a high one is combined into its scalar, so a pair counts as one
    // character: D835 DC00 gives 0x1D400.
    if (c >= 0xDC00 && c <= 0xDFFF && before > 0) {
      const char32_t high = text[static_cast<std::size_t>(before - 1)];
      if (high >= 0xD800 && high <= 0xDBFF) {
        c = 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00);
        --before;
      }
    }
    if (!(c == U'_' || is_letter_scalar(c) || is_number_scalar(c))) break;
    start = before;
  }
  return start;
}

}  // namespace tonvel_ui::core
