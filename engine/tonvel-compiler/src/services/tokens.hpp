#pragma once
// Small questions about a token list that every editor query asks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tonvel_lexer/token.hpp"

namespace tonvel_compiler::services::detail {

using tonvel_lexer::Token;
using tonvel_lexer::TokenKind;

inline bool is_ident(const Token& t) { return t.kind == TokenKind::Ident; }
inline bool is_ident(const Token& t, std::string_view word) {
  return t.kind == TokenKind::Ident && t.text() == word;
}

// Token i starts its line: it is the first token, or a line feed precedes it.
inline bool first_on_line(const std::vector<Token>& tokens, std::size_t i) {
  return i == 0 || tokens[i].newline_before;
}

// A cursor past the end of the text stands at its end.
inline std::uint32_t clamp_offset(std::string_view text, std::uint32_t offset) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(offset, text.size()));
}

}  // namespace tonvel_compiler::services::detail
