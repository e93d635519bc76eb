// The entry points: the result record, the order of diagnostics and the
// timed variant.

#include <gtest/gtest.h>

#include "json_support.hpp"
#include "test_support.hpp"

namespace tonvel_parser::testing {
namespace {

TEST(Parse, LexerDiagnosticsComeFirstThenParserOnes) {
  // The parser error (line 1) precedes the lexer error (line 2) in the
  // text, but lexer diagnostics are listed first.
  const auto p = parser::parse("let = 1\nlet s = \"open\n", 0);
  EXPECT_EQ(codes(p), "L0002 P1002");
  EXPECT_TRUE(p.has_errors());
}

TEST(Parse, CommentsAndFileNumberAreKept) {
  const auto p = parser::parse("// a\nlet x = 1 /* b */\n", 7);
  ASSERT_EQ(p.comments.size(), 2u);
  EXPECT_EQ(p.comments[1].text, "/* b */");
  EXPECT_EQ(p.file.span, (ast::Span{7, 0, 23}));
  EXPECT_EQ(std::get<ast::LetDecl>(p.file.items[0]).name.span.file, 7u);
  EXPECT_FALSE(p.has_errors());
}

TEST(Parse, TimedParseGivesTheSameResult) {
  const std::string src = "composition \"t\" {\n  play C4 duration 1/4\n}\n";
  const auto timed = parser::parse_timed(src, 0);
  const auto plain = parser::parse(src, 0);
  EXPECT_GE(timed.lex_time.count(), 0);
  EXPECT_GE(timed.parse_time.count(), 0);
  EXPECT_EQ(timed.parsed.diagnostics, plain.diagnostics);
  EXPECT_EQ(to_json(timed.parsed.file), to_json(plain.file));
}

TEST(Parse, OversizedSourceGivesOnlyTheLexerDiagnostic) {
  const std::string src(tonvel_lexer::kMaxSourceBytes + 1, ' ');
  const auto p = parser::parse(src, 0);
  EXPECT_EQ(codes(p), "L0007");
  EXPECT_TRUE(p.file.items.empty());
}

}  // namespace
}  // namespace tonvel_parser::testing
