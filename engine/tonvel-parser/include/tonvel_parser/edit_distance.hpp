#pragma once
// The character edit distance behind every did-you-mean suggestion.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tonvel_parser::parser {

// Levenshtein distance over Unicode characters (insertion, deletion and
// substitution cost 1 each); ASCII letters compare case-insensitively, no
// other folding. Invalid UTF-8 bytes count as one character each.
uint32_t edit_distance(std::string_view a, std::string_view b);

// The characters edit_distance compares, in order: ASCII letters in lower
// case, an invalid byte as a value of its own above U+10FFFF.
std::u32string folded_chars(std::string_view s);
// The same into `out`, replacing what it held (its room is kept, so a
// search over many names allocates once).
void fold_chars(std::string_view s, std::u32string& out);

// The edit distance of two folded texts when it is at most `limit`, else
// nothing. Only the diagonals within `limit` of the main one are computed,
// and the walk ends once a whole row is past the limit, so a text far from
// the other costs a few steps per character instead of its length squared:
// the did-you-mean searches compare one name with every name in scope.
std::optional<uint32_t> edit_distance_within(std::u32string_view a, std::u32string_view b, uint32_t limit);

}  // namespace tonvel_parser::parser
