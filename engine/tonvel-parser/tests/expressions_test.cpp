// Expressions: precedence, associativity, line sensitivity, prefix and
// postfix operators, primaries, argument lists and their diagnostics.

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "tree_text.hpp"
#include "tonvel_parser/parser.hpp"

namespace tonvel_parser::testing {
namespace {

// `tree` uses the notation of tree_text. `diags` lists the expected diagnostic codes separated by
// spaces.
struct ExprCase {
  const char* source;  // the value of `let v = ...`
  const char* tree;
  const char* diags;  // expected codes, "" for none
};

class ExprTree : public ::testing::TestWithParam<ExprCase> {};

// Both checks run even when the tree differs, so a failure shows the diagnostics next to the wrong
// shape.
TEST_P(ExprTree, ParsesToTheExpectedShape) {
  const auto& c = GetParam();
  const auto p = parser::parse(std::string("let v = ") + c.source, 0);
  EXPECT_EQ(tree_text(let_value(p)), c.tree) << c.source;
  EXPECT_EQ(codes(p), c.diags) << c.source;
}

// In the tree notation, a note prints as note(letter, accidental, octave) and a pitch class as
// pc(letter, accidental). Float literals carry an `f` suffix. Parentheses remain as explicit
// `paren` nodes, and a unary plus leaves no node. The error rows show recovery. The partial tree
// is kept, with `error` where an operand is missing. A reserved word such as `then` is not
// consumed by the expression, so the top level reports it again as P1001.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ExprTree,
    ::testing::Values(
        ExprCase{"1 + 2 * 3", "add(1, mul(2, 3))", ""},
        ExprCase{"1 - 2 - 3", "sub(sub(1, 2), 3)", ""},
        ExprCase{"a or b and c", "or(a, and(b, c))", ""},
        ExprCase{"a and b or c", "or(and(a, b), c)", ""},
        ExprCase{"not a == b", "not(eq(a, b))", ""},
        ExprCase{"not a and b", "and(not(a), b)", ""},
        ExprCase{"a == not b", "eq(a, not(b))", ""},
        ExprCase{"a < b < c", "lt(lt(a, b), c)", ""},
        ExprCase{"a != b >= c", "ge(ne(a, b), c)", ""},
        ExprCase{"1..4 + 1", "range(1, add(4, 1))", ""},
        ExprCase{"x == 0..3", "eq(x, range(0, 3))", ""},
        ExprCase{"a..=b", "range_incl(a, b)", ""},
        ExprCase{"a..b..c", "range(range(a, b), c)", ""},
        ExprCase{"7 % 3 / 2", "div(rem(7, 3), 2)", ""},
        ExprCase{"-x.y[0]", "neg(index(member(x, y), 0))", ""},
        ExprCase{"+5", "5", ""},
        ExprCase{"--3dB", "neg(neg(3dB))", ""},
        ExprCase{"-3dB", "neg(3dB)", ""},
        ExprCase{"-1/4", "div(neg(1), 4)", ""},
        ExprCase{"f (1)", "call f(1)", ""},
        ExprCase{"f()", "call f()", ""},
        ExprCase{"g(x: 1, 2, y: 3)", "call g(x: 1, 2, y: 3)", ""},
        ExprCase{"g(1, 2,)", "call g(1, 2)", ""},
        ExprCase{"clip(1)", "call clip(1)", ""},
        ExprCase{"chord(C4, maj)", "call chord(note(0,0,4), maj)", ""},
        ExprCase{"transpose(x, 7st)", "call transpose(x, 7st)", ""},
        ExprCase{"[1, 2, 3,]", "[1, 2, 3]", ""},
        ExprCase{"[]", "[]", ""},
        ExprCase{"(1 + 2) * 3", "mul(paren(add(1, 2)), 3)", ""},
        ExprCase{"((x))", "paren(paren(x))", ""},
        ExprCase{"if x then 1 else 2", "if(x, 1, 2)", ""},
        ExprCase{"true and false", "and(true, false)", ""},
        ExprCase{"\"hi\" + Eb", "add(\"hi\", pc(2,-1))", ""},
        ExprCase{"C#4", "note(0,1,4)", ""},
        ExprCase{"2.5 * x", "mul(2.5f, x)", ""},
        ExprCase{"a[1][2]", "index(index(a, 1), 2)", ""},
        ExprCase{"note.freq * 2", "mul(member(note, freq), 2)", ""},
        ExprCase{"a.", "a", "P1001"},
        // Errors.
        // The reserved word is left in place; the top level then rejects it.
        ExprCase{"then", "error", "P1005 P1001"},
        ExprCase{"1 +", "add(1, error)", "P1005"},
        ExprCase{"(1", "paren(1)", "P1003"},
        ExprCase{"[1, 2", "[1, 2]", "P1003"},
        ExprCase{"[1 2]", "[1]", "P1003 P1001"},
        ExprCase{"f(1", "call f(1)", "P1003"},
        ExprCase{"x[1", "index(x, 1)", "P1002"},
        ExprCase{"if x then 1", "if(x, 1, error)", "P1002 P1005"},
        ExprCase{"clip", "error", "P1005 P1001"}));

// Expressions are line-sensitive: a binary operator on the next line does not continue the value.
TEST(Expressions, AnOperatorAtTheStartOfALineEndsTheExpression) {
  const auto p = parser::parse("let v = a\n+ b\n", 0);
  EXPECT_EQ(tree_text(let_value(p)), "a");
  // The `+` then begins a stray top-level token.
  EXPECT_EQ(codes(p), "P1001");
}

// Like binary operators, a call's opening parenthesis must be on the same line as the callee, or
// the callee stays a plain name.
TEST(Expressions, ACallNeedsItsParenthesisOnTheSameLine) {
  const auto p = parser::parse("let v = f\n(1)\n", 0);
  EXPECT_EQ(tree_text(let_value(p)), "f");
}

// The parse is given 3, which appears as the first span field. The value starts at offset 8, right
// after `let v = `. Example: `+5` covers 8..10, so the dropped plus still counts toward the
// operand's span.
TEST(Expressions, SpansCoverOperandsAndPrefixes) {
  const std::string src = "let v = +5 * -x.y[0]";
  const auto p = parser::parse(src, 3);
  const auto& e = let_value(p);
  EXPECT_EQ(e.span, (ast::Span{3, 8, static_cast<uint32_t>(src.size())}));
  const auto& b = ast::get<ast::BinaryExpr>(e.kind);
  EXPECT_EQ(b.left->span, (ast::Span{3, 8, 10}));  // `+5`, starting at the plus
  EXPECT_EQ(b.right->span.start, offset_of(src, "-x"));
}

// The missing branch's diagnostic uses an empty span at the end of the file, {0, n, n}.
TEST(Expressions, MissingElseNamesTheEndOfFile) {
  const std::string src = "let v = if x then 1";
  const auto p = parser::parse(src, 0);
  ASSERT_EQ(p.diagnostics.size(), 2u);
  EXPECT_EQ(p.diagnostics[0].message, "expected 'else', found end of file");
  EXPECT_EQ(p.diagnostics[1].message, "expected an expression, found end of file");
  const auto n = static_cast<uint32_t>(src.size());
  EXPECT_EQ(p.diagnostics[1].span, (ast::Span{0, n, n}));
}

// The diagnostic covers the reserved word itself, 8..12, while the value becomes an empty error
// node at 8 where the word begins.
TEST(Expressions, ReservedWordAsValue) {
  const auto p = parser::parse("let v = then", 0);
  ASSERT_EQ(codes(p), "P1005 P1001");
  const auto& d = p.diagnostics[0];
  EXPECT_EQ(d.code, "P1005");
  EXPECT_EQ(d.message, "expected an expression, found the reserved word 'then'");
  EXPECT_EQ(d.span, (ast::Span{0, 8, 12}));
  EXPECT_EQ(let_value(p).span, (ast::Span{0, 8, 8}));
}

// Each unclosed delimiter yields one P1003. It carries one related note pointing at the opening
// character and a fix inserting the closer at the end of the file.
TEST(Expressions, UnclosedDelimitersCarryRelatedSpanAndFix) {
  struct Case {
    const char* src;
    const char* message;
    const char* related;
    const char* replacement;
  };
  const Case cases[] = {
      {"let v = (1 + 2", "expected ')', found end of file", "the parenthesis opens here", ")"},
      {"let v = [1, 2", "expected ']' to close the list, found end of file", "the list opens here",
       "]"},
      {"let v = f(1, 2", "expected ')' to close the argument list, found end of file",
       "the list starts here", ")"},
  };
  for (const auto& c : cases) {
    const std::string src = c.src;
    const auto p = parser::parse(src, 0);
    ASSERT_EQ(p.diagnostics.size(), 1u) << c.src;
    const auto& d = p.diagnostics[0];
    EXPECT_EQ(d.code, "P1003");
    EXPECT_EQ(d.message, c.message);
    ASSERT_EQ(d.related.size(), 1u);
    EXPECT_EQ(d.related[0].message, c.related);
    // The search starts at 8 to skip `let v = `, so it finds the delimiter that opens the value.
    const uint32_t open = src.find_first_of("([", 8);
    EXPECT_EQ(d.related[0].span, (ast::Span{0, open, open + 1}));
    ASSERT_TRUE(d.fix.has_value());
    EXPECT_EQ(d.fix->replacement, c.replacement);
    const auto n = static_cast<uint32_t>(src.size());
    EXPECT_EQ(d.fix->span, (ast::Span{0, n, n}));
  }
}

// The fix inserts `]` at 11, right after `1`, before the space. It does not insert it at the `}`
// that was found. Example: `let v = x[1 }` has `1` at 10.
TEST(Expressions, ExpectOffersToInsertThePunctuation) {
  const std::string src = "let v = x[1 }";
  const auto p = parser::parse(src, 0);
  ASSERT_GE(p.diagnostics.size(), 1u);
  const auto& d = p.diagnostics[0];
  EXPECT_EQ(d.code, "P1002");
  EXPECT_EQ(d.message, "expected ']', found '}'");
  ASSERT_TRUE(d.fix.has_value());
  EXPECT_EQ(d.fix->title, "insert ']'");
  EXPECT_EQ(d.fix->span, (ast::Span{0, 11, 11}));
}

}  // namespace
}  // namespace tonvel_parser::testing
