#include "tonvel_lexer/lexer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tonvel_lexer/scanner.hpp"

namespace tonvel_lexer {

namespace {

// Scores average five or more bytes per token, white space included.
// Reserving for one token per four bytes avoids regrowing the list, which
// copies every token and touches fresh memory each time; pages of the
// reserve that are never written cost nothing.
constexpr size_t kBytesPerTokenEstimate = 4;

}  // namespace

Lexed lex(std::string_view text, uint32_t file) {
  Scanner scanner(text, file);
  Lexed out;
  if (text.size() <= kMaxSourceBytes) out.tokens.reserve(text.size() / kBytesPerTokenEstimate + 1);
  do {
    scanner.next(out.tokens.emplace_back());
  } while (out.tokens.back().kind != TokenKind::Eof);
  out.values = scanner.take_values();
  out.comments = scanner.take_comments();
  out.diagnostics = scanner.take_diagnostics();
  return out;
}

namespace {

// The reserved words grouped by length and first letter, built from
// kReservedWords at compile time: a word is a keyword only if it equals
// one of the few words of its group, so is_keyword compares with at most
// kMaxWordsPerGroup words instead of all 49. Every reserved word starts
// with a lowercase ASCII letter.
constexpr size_t kLongestReservedWord = [] {
  size_t longest = 0;
  for (std::string_view w : kReservedWords) longest = std::max(longest, w.size());
  return longest;
}();
constexpr size_t kMaxWordsPerGroup = 3;
constexpr uint8_t kNoWord = 0xFF;

using KeywordGroup = std::array<uint8_t, kMaxWordsPerGroup>;  // indexes into kReservedWords
using KeywordGroups = std::array<std::array<KeywordGroup, 26>, kLongestReservedWord + 1>;

constexpr KeywordGroups kKeywordGroups = [] {
  KeywordGroups groups{};
  for (auto& by_letter : groups) {
    for (KeywordGroup& group : by_letter) group.fill(kNoWord);
  }
  for (size_t i = 0; i < kReservedWords.size(); ++i) {
    const std::string_view w = kReservedWords[i];
    if (w.empty() || w[0] < 'a' || w[0] > 'z') throw "a reserved word starts with a lowercase letter";
    KeywordGroup& group = groups[w.size()][static_cast<size_t>(w[0] - 'a')];
    size_t slot = 0;
    while (slot < kMaxWordsPerGroup && group[slot] != kNoWord) ++slot;
    if (slot == kMaxWordsPerGroup) throw "raise kMaxWordsPerGroup";
    group[slot] = static_cast<uint8_t>(i);
  }
  return groups;
}();

}  // namespace

bool is_keyword(std::string_view word) {
  if (word.empty() || word.size() > kLongestReservedWord || word[0] < 'a' || word[0] > 'z') {
    return false;
  }
  for (uint8_t i : kKeywordGroups[word.size()][static_cast<size_t>(word[0] - 'a')]) {
    if (i == kNoWord) return false;
    if (kReservedWords[i] == word) return true;
  }
  return false;
}

}  // namespace tonvel_lexer
