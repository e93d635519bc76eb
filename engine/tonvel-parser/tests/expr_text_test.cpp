// Canonical expression and literal text.

#include <gtest/gtest.h>

#include <cmath>

#include "test_support.hpp"
#include "tonvel_parser/expr_text.hpp"

namespace tonvel_parser::testing {
namespace {

using format::expr_text;

// `source` is the value text placed after `let v = `, and `text` is the exact output expected from
// expr_text.
struct TextCase {
  const char* source;
  const char* text;
};

class ExprText : public ::testing::TestWithParam<TextCase> {};

// Checks that parsing produced no diagnostics before printing. A parse error would otherwise show
// up as an `<error>` placeholder and hide the real cause.
TEST_P(ExprText, PrintsCanonically) {
  const auto p = parser::parse(std::string("let v = ") + GetParam().source, 0);
  ASSERT_EQ(codes(p), "") << GetParam().source;
  EXPECT_EQ(expr_text(let_value(p)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExprText,
    ::testing::Values(
        TextCase{"1/4", "1/4"}, TextCase{"1 / 4", "1/4"}, TextCase{"1.0/4", "1.0 / 4"},
        TextCase{"1/4bars", "1 / 4bars"}, TextCase{"x/2", "x / 2"}, TextCase{"-1/4", "-1 / 4"},
        TextCase{"(1)/4", "(1) / 4"}, TextCase{"1bars", "1bar"}, TextCase{"2bar", "2bars"},
        TextCase{"1.0bar", "1.0bars"}, TextCase{"1beats", "1beat"}, TextCase{"3beat", "3beats"},
        TextCase{"- 3dB", "-3dB"}, TextCase{"not  x", "not x"}, TextCase{"0.50", "0.5"},
        TextCase{"007", "7"}, TextCase{"1_000_000", "1000000"}, TextCase{"1_0.2_5", "10.25"},
        TextCase{"10000000000000000000000.0", "10000000000000000000000.0"},
        TextCase{"1000.000", "1000.0"}, TextCase{"(a+b)*c", "(a + b) * c"},
        TextCase{"a+b*c", "a + b * c"}, TextCase{"f( )", "f()"},
        TextCase{"f(x:1,2)", "f(x: 1, 2)"}, TextCase{"[ C4 ,Eb4,G#3 ]", "[C4, Eb4, G#3]"},
        TextCase{"[Cbb-1, E##9, Bb]", "[Cbb-1, E##9, Bb]"}, TextCase{"0 ..= n", "0..=n"},
        TextCase{"a..b", "a..b"}, TextCase{"x . y [ 0 ]", "x.y[0]"},
        TextCase{"if a then 1 else 2", "if a then 1 else 2"}, TextCase{"a==b!=c", "a == b != c"},
        TextCase{"a<=b or c>=d and e<f", "a <= b or c >= d and e < f"},
        TextCase{"7 % 2", "7 % 2"}, TextCase{"5%", "5%"}, TextCase{"+5", "5"},
        TextCase{"440Hz+1kHz+2s+3ms+4st+5cents+6deg+7bpm", "440Hz + 1kHz + 2s + 3ms + 4st + 5cents + 6deg + 7bpm"},
        TextCase{"true == false", "true == false"},
        TextCase{R"("a\"b\\c\td\ne")", R"("a\"b\\c\td\ne")"},
        TextCase{R"("\u{D}\u{7f}\u{9F}\u{a0}é")", "\"\\u{D}\\u{7F}\\u{9F}\xC2\xA0\xC3\xA9\""},
        TextCase{R"("\u{1}")", R"("\u{1}")"}));

// The unmatched `)` leaves an error node as the right operand, and it prints as a placeholder
// rather than failing.
TEST(ExprText, ErrorNodePrintsAsPlaceholder) {
  const auto p = parser::parse("let v = 1 + )", 0);
  EXPECT_EQ(expr_text(let_value(p)), "1 + <error>");
}

// The expression is built directly instead of parsed, because a literal too large for a double is
// reported as an error by the parser.
TEST(ExprText, NonFiniteFloatKeepsItsText) {
  ast::Expr e(ast::NumberExpr{tonvel_lexer::NumLit::make_float(INFINITY), std::nullopt}, {});
  EXPECT_EQ(expr_text(e), "inf");
}

// Letters count from C = 0, so 6 is B and 3 is F. Example: letter 9 reduces to 9 mod 7 = 2, which
// is E. Accidentals print from -2 to 2. note_text takes letter, accidental and octave, and the
// octave may be negative.
TEST(LiteralText, PitchClassesAndNotes) {
  EXPECT_EQ(format::pitch_class_text(0, 0), "C");
  EXPECT_EQ(format::pitch_class_text(6, -2), "Bbb");
  EXPECT_EQ(format::pitch_class_text(3, 2), "F##");
  EXPECT_EQ(format::pitch_class_text(9, 1), "E#");  // the letter is taken modulo 7
  EXPECT_EQ(format::pitch_class_text(5, 3), "A");   // out-of-range accidentals print nothing
  EXPECT_EQ(format::pitch_class_text(5, -7), "A");
  EXPECT_EQ(format::note_text(ast::NoteLit{1, 1, 4}), "D#4");
  EXPECT_EQ(format::note_text(ast::NoteLit{6, -1, -1}), "Bb-1");
}

// Covers each printing helper separately on a parsed file: parameter lists with types and
// defaults, a typed `const`, automation points with and without a curve, and an empty argument
// list.
TEST(LiteralText, DeclarationsAndLists) {
  const auto p = parser::parse(
      "fn f(a, step: Duration = 1/8, n: List<List<Pitch>, Number>) { }\n"
      "const c: Number = 2\n"
      "composition \"t\" { automate gain { 0: 1 linear, 1bar: 2 } }",
      0);
  ASSERT_EQ(codes(p), "");
  const auto& f = ast::get<ast::FnItem>(p.file.items[0]);
  EXPECT_EQ(format::params_text(f.params),
            "a, step: Duration = 1/8, n: List<List<Pitch>, Number>");
  EXPECT_EQ(format::type_text(*f.params[1].ty), "Duration");
  EXPECT_EQ(format::let_text(ast::get<ast::LetDecl>(p.file.items[1])), "const c: Number = 2");
  const auto& a = ast::get<ast::AutomateStmt>(comp_body(p).stmts[0].kind);
  EXPECT_EQ(format::point_text(a.points[0]), "0: 1 linear");
  EXPECT_EQ(format::point_text(a.points[1]), "1bar: 2");
  EXPECT_EQ(format::args_text({}), "");
}

}  // namespace
}  // namespace tonvel_parser::testing
