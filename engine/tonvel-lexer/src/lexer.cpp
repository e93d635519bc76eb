#include "tonvel_lexer/lexer.hpp"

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
  out.comments = scanner.take_comments();
  out.diagnostics = scanner.take_diagnostics();
  return out;
}

bool is_keyword(std::string_view word) {
  for (std::string_view k : kReservedWords) {
    if (k == word) return true;
  }
  return false;
}

}  // namespace tonvel_lexer
