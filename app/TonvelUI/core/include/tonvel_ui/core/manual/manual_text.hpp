#pragma once
// Text rules shared by the manual's reader and its search: trimming and the
// accent- and case-blind folding search compares in.

#include <string>
#include <string_view>

namespace tonvel_ui::core {

// Whether the scalar is whitespace for trimming: a Unicode space separator
// (category Zs) or the horizontal tab. Line breaks are not.
bool is_trim_space(char32_t c);

// The text without leading and trailing whitespace (is_trim_space).
std::string_view trim_whitespace(std::string_view text);

// Case- and accent-blind folding without a locale: canonical decomposition,
// nonspacing marks (Mn) dropped, full case folding, then canonical
// composition. "Éß" folds to "ess". Invalid UTF-8 folds as U+FFFD.
std::string fold_for_search(std::string_view text);

}  // namespace tonvel_ui::core
