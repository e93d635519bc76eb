// Comments: text, span, kind and own_line.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tonvel_lexer/lexer.hpp"

namespace tonvel_lexer {

// Readable failure output.
void PrintTo(const Comment& c, std::ostream* os) {
  *os << (c.block ? "block" : "line") << (c.own_line ? " own-line " : " ") << c.span.start << "-"
      << c.span.end << " '" << c.text << "'";
}

namespace {

using tonvel_ir::diag::Span;

struct CommentCase {
  std::string input;
  std::vector<Comment> comments;
};

Comment line(std::string text, uint32_t start, uint32_t end, bool own_line) {
  return Comment{std::move(text), Span{0, start, end}, false, own_line};
}
Comment block(std::string text, uint32_t start, uint32_t end, bool own_line) {
  return Comment{std::move(text), Span{0, start, end}, true, own_line};
}

TEST(LexComments, TextSpanAndOwnLine) {
  const std::vector<CommentCase> cases = {
      {"// hi", {line("// hi", 0, 5, true)}},
      {"//", {line("//", 0, 2, true)}},
      {"a // hi\n", {line("// hi", 2, 7, false)}},
      {"a\n  // hi\nb", {line("// hi", 4, 9, true)}},
      // Trailing white space leaves the text but not the span; tab, CR,
      // no-break space (U+00A0) and ideographic space (U+3000) all count.
      {"// hi \t\r\xC2\xA0\xE3\x80\x80\n", {line("// hi", 0, 13, true)}},
      {"//  x  y  ", {line("//  x  y", 0, 10, true)}},
      // Invalid bytes are not white space and are kept as written.
      {"// \xFF \xE3\x80", {line("// \xFF \xE3\x80", 0, 7, true)}},
      {"/// doc", {line("/// doc", 0, 7, true)}},
      {"// a /* b", {line("// a /* b", 0, 9, true)}},
      {"a /* x */ b", {block("/* x */", 2, 9, false)}},
      {"/* x */ b", {block("/* x */", 0, 7, true)}},
      {"/* a /* b */ c */", {block("/* a /* b */ c */", 0, 17, true)}},
      {"/**/", {block("/**/", 0, 4, true)}},
      {"/***/", {block("/***/", 0, 5, true)}},
      {"/* // */ x", {block("/* // */", 0, 8, true)}},
      {"/* \xFF \"*/", {block("/* \xFF \"*/", 0, 8, true)}},
      // A line feed inside an earlier block comment starts a new line.
      {"a /* x\n */ /* y */ b", {block("/* x\n */", 2, 10, false), block("/* y */", 11, 18, true)}},
      {"a /* x */ /* y */", {block("/* x */", 2, 9, false), block("/* y */", 10, 17, false)}},
      {"/* x */ // y\nz // w",
       {block("/* x */", 0, 7, true), line("// y", 8, 12, true), line("// w", 15, 19, false)}},
      // A string's content never starts a comment; a slash alone is an operator.
      {"\"//\" / /*c*/", {block("/*c*/", 7, 12, false)}},
  };
  for (const CommentCase& c : cases) {
    const Lexed lexed = lex(c.input, 0);
    EXPECT_EQ(lexed.comments, c.comments) << "input: " << c.input;
    EXPECT_TRUE(lexed.diagnostics.empty()) << "input: " << c.input;
  }
}

TEST(LexComments, CommentsProduceNoTokens) {
  const Lexed lexed = lex("// a\n/* b */\n", 0);
  ASSERT_EQ(lexed.tokens.size(), 1u);
  EXPECT_TRUE(lexed.tokens[0].newline_before);
  EXPECT_EQ(lexed.comments.size(), 2u);
}

}  // namespace
}  // namespace tonvel_lexer
