#pragma once
// The strings of the editor's completion list: from the compiler's last
// non-empty answer, the text each item inserts (its label when it names
// none), kept when its lower-case form starts with the lower-cased partial
// word before the caret, each string once, in the compiler's order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_bridge/editor_query.hpp"

namespace tonvel_ui::core {

std::vector<std::string> completion_candidates(const std::vector<tonvel_bridge::CompletionItem>& items,
                                               std::string_view partial_word);

// Where the partial word before the caret starts: the run of letters,
// numbers and "_" that ends at the caret (UTF-16 units).
std::int64_t partial_word_start(std::u16string_view text, std::int64_t caret);

}  // namespace tonvel_ui::core
