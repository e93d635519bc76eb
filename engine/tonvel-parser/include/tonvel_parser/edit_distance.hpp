#pragma once
// The character edit distance behind every did-you-mean suggestion.

#include <cstdint>
#include <string_view>

namespace tonvel_parser::parser {

// Levenshtein distance over Unicode characters (insertion, deletion and
// substitution cost 1 each); ASCII letters compare case-insensitively, no
// other folding. Invalid UTF-8 bytes count as one character each.
uint32_t edit_distance(std::string_view a, std::string_view b);

}  // namespace tonvel_parser::parser
