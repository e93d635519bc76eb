#include "tonvel_lexer/lexer.hpp"

namespace tonvel_lexer {

Lexed lex(std::string_view text, uint32_t file) {
  Lexed out;
  Token eof;
  eof.span = tonvel_ir::diag::Span{file, static_cast<uint32_t>(text.size()), static_cast<uint32_t>(text.size())};
  out.tokens.push_back(eof);
  return out;
}

bool is_keyword(std::string_view word) {
  for (std::string_view k : kReservedWords) {
    if (k == word) return true;
  }
  return false;
}

}  // namespace tonvel_lexer
