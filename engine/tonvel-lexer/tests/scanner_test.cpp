// Scanning on demand: pulling tokens one at a time into one reused record
// gives exactly what lex() gives, comments and diagnostics included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tonvel_lexer/lexer.hpp"
#include "tonvel_lexer/scanner.hpp"

namespace tonvel_lexer {
namespace {

TEST(Scanner, PullingIntoOneReusedTokenMatchesLex) {
  // Each token kind follows one with a payload of another kind, so a field
  // left over from the previous token would show; strings with escapes (kept
  // by the scanner) and without (viewing the text) alternate.
  const std::vector<std::string> sources = {
      "",
      "let a_rather_long_identifier_name = \"esc\\u{1F3B5}\\n\" + 3.5kHz\nx 7 C#4 Eb \"\" b",
      "// c\nplay C4 duration 1/4 /* b */ velocity 80%\n  /* open",
      "x = 99999999999999999999 ! @ 1.5q \"bad \\q\" \"open\n",
  };
  for (const std::string& src : sources) {
    const Lexed whole = lex(src, 3);
    Scanner scanner(src, 3);
    Token token;
    std::vector<Token> pulled;
    do {
      scanner.next(token);
      pulled.push_back(token);
    } while (token.kind != TokenKind::Eof);
    EXPECT_EQ(pulled, whole.tokens) << src;
    EXPECT_EQ(scanner.take_comments(), whole.comments) << src;
    EXPECT_EQ(scanner.take_diagnostics(), whole.diagnostics) << src;
  }
}

TEST(Scanner, OversizedTextYieldsOnlyEofAndL0007) {
  const std::string src(kMaxSourceBytes + 1, 'x');
  Scanner scanner(src, 2);
  Token token;
  token.reset(TokenKind::Ident, tonvel_ir::diag::Span{2, 5, 14}, true);
  token.set_text("left over");
  scanner.next(token);
  EXPECT_EQ(token.kind, TokenKind::Eof);
  EXPECT_EQ(token.span, (tonvel_ir::diag::Span{2, 0, 0}));
  EXPECT_FALSE(token.newline_before);
  EXPECT_TRUE(token.text().empty());
  const auto diagnostics = scanner.take_diagnostics();
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].code, "L0007");
}

}  // namespace
}  // namespace tonvel_lexer
