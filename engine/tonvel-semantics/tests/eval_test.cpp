// Expressions, names, calls and function bodies: each case is an expression
// (after optional definitions) and either its value's display text or the
// first diagnostic as "code: message".

#include <gtest/gtest.h>

#include "eval/guards.hpp"
#include "eval_fixture.hpp"

namespace tonvel_semantics::testing {
namespace {

using tonvel_ir::time::Rational;

// `evaluate` places `prelude` above the line "const probe = expr", so a prelude defines the
// functions and constants the expression calls.
struct EvalCase {
  const char* expr;
  const char* expected;
  const char* prelude = "";
};

// Each case gets its own `Session`, so preludes and diagnostics never leak between rows.
void run_eval_table(const std::vector<EvalCase>& cases) {
  for (const EvalCase& c : cases) {
    EXPECT_EQ(evaluate(c.expr, c.prelude).text(), c.expected) << c.expr;
  }
}

// A pitch with an octave is shown with sharps (Bb3 is A#3), while the bare class Eb keeps its
// flat. Under the default signature 2bars is two whole notes and a beat is a quarter: 1.5beats is
// 1.5 × 1/4 = 3/8. 50% stays exact at 1/2, while 12.5% prints as a decimal.
TEST(Eval, LiteralsAndUnits) {
  run_eval_table({
      {"3", "3"},
      {"2.50", "2.5"},
      {"C4", "C4"},
      {"A#4", "A#4"},
      {"Bb3", "A#3"},
      {"Eb", "Eb"},
      {"\"hi\"", "hi"},
      {"true", "true"},
      {"120bpm", "120bpm"},
      {"2kHz", "2000Hz"},
      {"-3dB", "-3dB"},
      {"250ms", "0.25s"},
      {"25cents", "0.25st"},
      {"50%", "1/2"},
      {"12.5%", "0.125"},
      {"90deg", "90deg"},
      {"2bars", "2 of a whole note"},
      {"1.5beats", "3/8 of a whole note"},
      {"[1, 2.5, C4]", "[1, 2.5, C4]"},
      {"(1 + 2) * 3", "9"},
      {"if 1 < 2 then \"a\" else \"b\"", "a"},
  });
}

// Whole numbers take the evaluator's direct exact path; at the edges of the
// 64-bit range they continue as floats exactly as the general path does.
TEST(Eval, WholeNumbersAtTheEdgesOfTheExactRange) {
  // INT64_MAX + 1 leaves the exact range and goes on as the double 2^63, printed rounded as
  // ...776000. Negating INT64_MIN by * -1 or / -1 does the same. 3037000499² fits below 2^63 but
  // 3037000500² does not. % is floored: -7 % 3 = 2 and INT64_MIN % 3 = 1, and 7 / -2 stays the
  // exact -7/2.
  run_eval_table({
      {"9223372036854775806 + 1", "9223372036854775807"},
      {"9223372036854775807 + 1", "9223372036854776000"},
      {"-9223372036854775807 - 1", "-9223372036854775808"},
      {"-9223372036854775807 - 2", "-9223372036854776000"},
      {"1 - (-9223372036854775807 - 1)", "9223372036854776000"},
      {"(-9223372036854775807 - 1) * -1", "9223372036854776000"},
      {"(-9223372036854775807 - 1) / -1", "9223372036854776000"},
      {"(-9223372036854775807 - 1) / 2", "-4611686018427387904"},
      {"(-9223372036854775807 - 1) % 3", "1"},
      {"3037000499 * 3037000499", "9223372030926249001"},
      {"3037000500 * 3037000500", "9223372037000250000"},
      {"7 / -2", "-7/2"},
      {"-7 % 3", "2"},
      {"1 / 3 + 2 / 3", "1"},
      {"9223372036854775807 > 9223372036854775806", "true"},
      {"9223372036854775807 == 9223372036854775806 + 1", "true"},
      {"5 / 0", "T3007 division by zero"},
  });
}

// Exact variables and whole literals are read in place by the operators'
// shortcut; every other operand, and every result it cannot make, gives
// what the general evaluation gives.
TEST(Eval, OperandsReadInPlaceGiveTheGeneralResults) {
  // Each function feeds the operator shortcut a different operand. top overflows a local, third
  // holds a fraction and by_zero divides by a zero variable. real holds a float, global reads a
  // top-level constant, units holds a non-Number and constant assigns a const local.
  const char* prelude =
      "const k = 4\n"
      "fn top() {\n    let i = 9223372036854775807\n    i = i + 1\n    return i\n}\n"
      "fn third() {\n    let a = 1 / 3\n    return a + 1\n}\n"
      "fn by_zero() {\n    let z = 0\n    return 5 / z\n}\n"
      "fn real() {\n    let x = 1.5\n    return x + 1\n}\n"
      "fn global() {\n    return k * 2 + k\n}\n"
      "fn units() {\n    let d = 2st\n    return d + 1st\n}\n"
      "fn constant() {\n    const c = 3\n    c = c + 1\n    return c\n}\n";
  // Expected results are what the general path gives. top() continues as a float like the literal
  // case above, and units() adds intervals to 3st.
  run_eval_table({
      {"top()", "9223372036854776000", prelude},
      {"third()", "4/3", prelude},
      {"by_zero()", "T3007 division by zero", prelude},
      {"real()", "2.5", prelude},
      {"global()", "12", prelude},
      {"units()", "3st", prelude},
      {"constant()", "S2007 'c' is constant and cannot be assigned", prelude},
  });
}

// An assignment between exact operands stores into the operand's variable
// when it names the target, wherever the target stands; every other target
// and every result the shortcut cannot make goes the general way.
TEST(Eval, AssignmentsBetweenExactOperandsFindTheirTarget) {
  // Worked values: right_target gives x = 10 - 3 = 7, then 1 + 7 = 8. fractions gives 17 % 5 = 2,
  // then 2 / 4 = 1/2. squares(3) sums 1 + 4 + 9 = 14. over_text shows an assignment may change a
  // variable's type, and over_list shows m keeps the old [1].
  const char* prelude =
      "fn right_target() {\n    let x = 3\n    let y = 10\n    x = y - x\n    x = 1 + x\n"
      "    return [x, y]\n}\n"
      "fn neither() {\n    let x = 3\n    let y = 10\n    x = y * 2\n    x = 4 - 6\n"
      "    return [x, y]\n}\n"
      "fn both() {\n    let x = 3\n    x = x * x\n    return x\n}\n"
      "fn fractions() {\n    let x = 17\n    x = x % 5\n    x = x / 4\n    return x\n}\n"
      "fn by_zero() {\n    let x = 1\n    x = x / 0\n}\n"
      "fn over_text() {\n    let s = \"a\"\n    let n = 1\n    s = n + 1\n    return s\n}\n"
      "fn over_list() {\n    let l = [1]\n    let m = l\n    l = 2 * 3\n    return [l, m]\n}\n"
      "fn to_global() {\n    let a = 1\n    quarter = a + 1\n}\n"
      "fn to_unknown() {\n    let a = 1\n    zz = a + 1\n}\n"
      "fn to_loop_var() {\n    for i in [1] {\n        i = i + 1\n    }\n}\n"
      "fn inexact() {\n    let x = 1.5\n    x = x + 1\n    return x\n}\n"
      "fn squares(n) {\n    let i = 0\n    let acc = 0\n    repeat n {\n        i = i + 1\n"
      "        acc = acc + i * i\n    }\n    return acc\n}\n"
      // Calls in the value declare their parameters and locals: the target
      // is found after them.
      "fn locals(n) {\n    let a = 1\n    let b = 2\n    let c = 3\n    let d = 4\n"
      "    return n\n}\n"
      "fn after_calls() {\n    let x = 1\n    x = x + locals(x)\n    x = locals(x) + x\n"
      "    return x\n}\n";
  // after_calls: each locals(x) call declares a to d in its own frame. The target x is still found
  // afterwards: 1 + 1 = 2, then 2 + 2 = 4.
  run_eval_table({
      {"right_target()", "[8, 10]", prelude},
      {"neither()", "[-2, 10]", prelude},
      {"both()", "9", prelude},
      {"fractions()", "1/2", prelude},
      {"by_zero()", "T3007 division by zero", prelude},
      {"over_text()", "2", prelude},
      {"over_list()", "[6, [1]]", prelude},
      {"to_global()", "S2007 'quarter' is a top-level definition and cannot be assigned", prelude},
      {"to_unknown()", "S2001 'zz' is not defined", prelude},
      {"to_loop_var()", "S2007 'i' is constant and cannot be assigned", prelude},
      {"inexact()", "2.5", prelude},
      {"squares(3)", "14", prelude},
      {"after_calls()", "4", prelude},
  });
}

// A block's scope starts at its first declaration; until then its
// assignments and reads reach the names around it, and what it declares
// is gone when the block (or the loop's turn) ends.
TEST(Eval, BlocksDeclareIntoTheirOwnScopeFromTheFirstLet) {
  // Traces: outer_assign is 1 + 1 + 1 = 3, then × 10 = 30. In let_after_assign the assignment
  // before each turn's let reaches the outer x (1 to 2 to 3), and the turn's own x = 100 vanishes
  // at the turn's end. for_body(3) adds (0 + 10) + (1 + 10) + (2 + 10) = 33. tri(3) = 9 + tri(2),
  // with tri(2) = 4 + 1, giving 14.
  const char* prelude =
      "fn outer_assign() {\n    let x = 1\n    repeat 2 {\n        x = x + 1\n    }\n"
      "    if true {\n        x = x * 10\n    }\n    return x\n}\n"
      "fn let_after_assign() {\n    let x = 1\n    repeat 2 {\n        x = x + 1\n"
      "        let x = 100\n        x = x + 1\n    }\n    return x\n}\n"
      "fn let_reads_outer() {\n    let x = 5\n    let seen = []\n    if true {\n"
      "        let x = x + 1\n        seen = seen + [x]\n    }\n    return seen + [x]\n}\n"
      "fn redeclared() {\n    let acc = 0\n    repeat 3 {\n        let y = 1\n"
      "        let y = y + acc\n        acc = y\n    }\n    return acc\n}\n"
      "fn shadows_param(n) {\n    n = n + 1\n    let n = n * 10\n    n = n + 1\n"
      "    return n\n}\n"
      "fn gone_next_turn() {\n    let total = 0\n    repeat 2 {\n        total = total + 1\n"
      "        if total == 2 {\n            return k\n        }\n        let k = total\n"
      "    }\n    return 0\n}\n"
      "fn for_body(n) {\n    let sum = 0\n    for i in 0..n {\n        sum = sum + i\n"
      "        let i = 10\n        sum = sum + i\n    }\n    return sum\n}\n"
      "fn returns_inside() {\n    let i = 0\n    repeat 10 {\n        i = i + 1\n"
      "        if i == 3 {\n            let r = i * 100\n            return r\n        }\n"
      "    }\n    return -1\n}\n"
      "fn tri(n) {\n    let total = 0\n    repeat n {\n        total = total + n\n    }\n"
      "    if n > 0 {\n        total = total + tri(n - 1)\n    }\n    return total\n}\n";
  // gone_next_turn: k, declared late in the first turn, is gone when the second turn reads it, so
  // the read is an unknown name rather than a stale value.
  run_eval_table({
      {"outer_assign()", "30", prelude},
      {"let_after_assign()", "3", prelude},
      {"let_reads_outer()", "[6, 5]", prelude},
      {"redeclared()", "3", prelude},
      {"shadows_param(1)", "21", prelude},
      {"gone_next_turn()", "S2001 unknown name 'k'", prelude},
      {"for_body(3)", "33", prelude},
      {"returns_inside()", "300", prelude},
      {"tri(3)", "14", prelude},
      {"[tri(2), returns_inside(), tri(1)]", "[5, 300, 1]", prelude},
  });
}

// Only a join onto the assigned variable itself takes its value over: one
// onto another variable copies, and an assignment run while the operands
// are evaluated does not change which variable is assigned.
TEST(Eval, OnlyAJoinOntoTheAssignedVariableTakesItsValue) {
  // In other, s = t + "c" copies t instead of extending it, so t stays "ab" and the result is "ab"
  // + "abd". In nested, bump assigns its own q while the right operand is evaluated, yet s is
  // still the variable assigned: "a" + "!" + "!".
  const char* prelude =
      "fn other() {\n    let t = \"ab\"\n    let s = \"\"\n    s = t + \"c\"\n"
      "    s = t + \"d\"\n    return t + s\n}\n"
      "fn bump() {\n    let q = [1]\n    q = q + [2]\n    return \"!\"\n}\n"
      "fn nested() {\n    let s = \"a\"\n    s = s + bump()\n    s = s + bump()\n"
      "    return s\n}\n";
  run_eval_table({
      {"other()", "ababd", prelude},
      {"nested()", "a!!", prelude},
  });
}

// A failed join onto the variable being assigned gives the value back and
// names both operands' types, a list's included.
TEST(Eval, FailedJoinOntoAVariableReportsAndKeepsTheValue) {
  // A failed join names a list operand by its element type, as List<Number>.
  const char* prelude =
      "fn add_to_list() {\n    let l = [1, 2]\n    l = l + 1\n    return l\n}\n"
      "fn add_to_text() {\n    let s = \"a\"\n    s = s + 1\n    return s\n}\n";
  run_eval_table({
      {"add_to_list()", "T3001 cannot apply '+' to List<Number> and Number", prelude},
      {"add_to_text()", "T3001 cannot apply '+' to String and Number", prelude},
  });
}

// Under 6/8 a bar is 6/8 of a whole note: 3 bars is 18/8 = 9/4. A beat is the denominator's
// eighth: 2 beats is 2/8 = 1/4. `signature_at` returns that denominator, 8.
TEST(Eval, BarsAndBeatsFollowTheSignatureInForce) {
  Session s("const probe = 3bars\nconst probe2 = 2beats\n");
  s.music().signatures = {eval::SignatureAt{Rational::integer(0), 6, 8, {}}};
  EXPECT_EQ(s.constant("probe")->display(), "9/4 of a whole note");
  EXPECT_EQ(s.constant("probe2")->display(), "1/4 of a whole note");
  EXPECT_EQ(s.music().signature_at(Rational::integer(0)), 8u);
}

// Before the first signature point (1/2 < 1), and with no points at all, `signature_at` gives 4.
// At or after the point it gives the point's 8.
TEST(Eval, SignatureAtBeforeTheFirstPointAndWithoutPoints) {
  Session s("");
  s.music().signatures = {eval::SignatureAt{Rational::integer(1), 3, 8, {}}};
  EXPECT_EQ(s.music().signature_at(*Rational::make(1, 2)), 4u);
  EXPECT_EQ(s.music().signature_at(Rational::integer(1)), 8u);
  EXPECT_EQ(s.music().signature_at(Rational::integer(5)), 8u);
  s.music().signatures.clear();
  EXPECT_EQ(s.music().signature_at(Rational::integer(0)), 4u);
}

// `and` and `or` short-circuit: true or 1 never checks 1, but false or 1 must, and fails with
// T3011. 1 == 1.0 compares exact with float, and C# == Db compares enharmonically.
TEST(Eval, OperatorsAndTheirErrors) {
  run_eval_table({
      {"-(1/3)", "-1/3"},
      {"-(2st)", "-2st"},
      {"-(1/4 + 0bars)", "-1/4 of a whole note"},
      {"-C4", "T3001 cannot negate a Pitch"},
      {"-(440Hz)", "T3001 cannot negate a Frequency"},
      {"not true", "false"},
      {"not 1", "T3001 'not' needs a Bool, found Number"},
      {"true or 1", "true"},
      {"false and 1", "false"},
      {"false or 1", "T3011 a condition must be a Bool, found Number"},
      {"1 == 1.0", "true"},
      {"C# == Db", "true"},
      {"[1] != [1, 2]", "true"},
      {"1 < 2", "true"},
      {"C4 >= C4", "true"},
      {"C4 < 1", "T3001 cannot compare Pitch with Number"},
      {"7 % 0", "T3007 division by zero"},
      {"\"a\" + 1", "T3001 cannot apply '+' to String and Number"},
      {"true * 2", "T3001 cannot apply '*' to Bool and Number"},
  });
  // The help of an arithmetic message travels with the diagnostic.
  auto out = evaluate("-6dB + 3");
  // Only one diagnostic is raised, and its help text comes from the arithmetic message.
  ASSERT_EQ(out.diagnostics.size(), 1u);
  EXPECT_EQ(out.diagnostics[0].suggestion,
            "gains combine with gains: -6dB + 3dB; use linear(g) or db(x) to convert");
}

// Division by zero reports the divisor's span, here the whole parenthesised operand, not the
// operator or the left side.
TEST(Eval, DivisionByZeroPointsAtTheRightOperand) {
  auto out = evaluate("10 / (2 - 2)");
  ASSERT_EQ(out.diagnostics.size(), 1u);
  const auto& d = out.diagnostics[0];
  EXPECT_EQ(d.code, "T3007");
  // "const probe = 10 / (2 - 2)": the right operand is "(2 - 2)".
  const std::string src = "\nconst probe = 10 / (2 - 2)\n";
  EXPECT_EQ(src.substr(d.span.start, d.span.end - d.span.start), "(2 - 2)");
}

// The Q6005 overflow stops the analysis, so b is never evaluated: one diagnostic only, and each
// later lookup yields nothing.
TEST(Eval, NumberOverflowStopsTheAnalysis) {
  Session s("const a = pow(10, 308) * 10\nconst b = 1 / 0\n");
  EXPECT_FALSE(s.constant("a"));
  EXPECT_FALSE(s.constant("b"));
  ASSERT_EQ(s.diagnostics().size(), 1u);
  EXPECT_EQ(s.diagnostics()[0].code, "Q6005");
  EXPECT_EQ(s.diagnostics()[0].message, "musical time overflowed the exact 64-bit rational range");
  EXPECT_TRUE(s.a().stopped());
}

// `..` excludes its end and `..=` includes it, and a reversed range is empty. 1.0 passes as an
// integer but 2.5 does not. Negative indices count from the end, so -1 is the last and -4 falls
// outside three elements.
TEST(Eval, RangesIndicesAndMembers) {
  run_eval_table({
      {"0..3", "[0, 1, 2]"},
      {"0..=3", "[0, 1, 2, 3]"},
      {"3..0", "[]"},
      {"-2..1.0", "[-2, -1, 0]"},
      {"0..2.5", "T3001 a range needs two integers, found Number and Number"},
      {"0..\"a\"", "T3001 a range needs two integers, found Number and String"},
      {"[1, 2, 3][-1]", "3"},
      {"[1, 2, 3][0]", "1"},
      {"[1, 2, 3][3]", "T3008 index 3 is outside the list of 3 elements"},
      {"[1, 2, 3][-4]", "T3008 index -4 is outside the list of 3 elements"},
      {"[1][0.5]", "T3001 a list index is an integer, found Number"},
      {"5[0]", "T3001 only lists can be indexed, found Number"},
      {"[4, 5].len", "2"},
      {"[4, 5].last", "5"},
      {"[].first", "T3008 the list is empty"},
      {"C4.hz", "261.625565Hz"},
      {"A4.midi", "69"},
      {"B3.class", "11"},
      {"C0.octave", "0"},
      {"B3.octave", "3"},
      {"C4.name", "T3013 Pitch has no member 'name'"},
      {"3.len", "T3013 Number has no member 'len'"},
  });
  // A missing member's suggestion lists what the value's type offers, or "none".
  auto out = evaluate("[1].size");
  ASSERT_EQ(out.diagnostics.size(), 1u);
  EXPECT_EQ(out.diagnostics[0].suggestion, "available members: len, first, last");
  EXPECT_EQ(evaluate("C4.x").diagnostics[0].suggestion,
            "available members: midi, octave, class, hz");
  EXPECT_EQ(evaluate("1.x").diagnostics[0].suggestion, "available members: none");
  // The float midi of a pitch is a float Number.
  EXPECT_EQ(evaluate("A4.midi").value->tag(), value::Tag::Float);
}

// The default cap is 100000: 100001 elements are refused and 100000 accepted. A cap of 3 also
// applies to a concatenation's result of 4.
TEST(Eval, RangeAboveTheListLimitStopsTheAnalysis) {
  Limits limits;
  auto out = evaluate("0..100001", "", limits);
  ASSERT_EQ(out.diagnostics.size(), 1u);
  EXPECT_EQ(out.text(), "Q6004 this range has 100001 elements; lists are limited to 100000");
  EXPECT_EQ(evaluate("0..100000").value->items().size(), 100000u);
  limits.max_list_len = 3;
  EXPECT_EQ(evaluate("[1, 2] + [3, 4]", "", limits).text(),
            "Q6004 lists are limited to 3 elements");
}

// Names here come from the standard modules. A name that is a function, pattern or instrument is
// reported as such, not as unknown.
TEST(Eval, Names) {
  run_eval_table({
      {"quarter", "1/4 of a whole note"},
      {"octave_up", "12st"},
      {"mf", "0.7"},
      {"minor", "minor"},
      {"pi", "3.141593"},
      {"on", "true"},
      {"x", "S2001 unknown name 'x'"},
      {"cents_ratio", "S2003 'cents_ratio' is a function"},
      {"arpeggio", "S2003 'arpeggio' is a pattern"},
      {"GrandPiano", "S2003 'GrandPiano' is an instrument, not a value"},
      {"quartr", "S2001 unknown name 'quartr'"},
  });
  auto out = evaluate("quartr");
  EXPECT_EQ(out.diagnostics[0].suggestion, "did you mean 'quarter'?");
  ASSERT_TRUE(out.diagnostics[0].fix);
  EXPECT_EQ(out.diagnostics[0].fix->title, "replace with 'quarter'");
  EXPECT_EQ(out.diagnostics[0].fix->replacement, "quarter");
  // A built-in function's name is no value; the report suggests the name itself.
  auto len = evaluate("len");
  EXPECT_EQ(len.text(), "S2001 unknown name 'len'");
  EXPECT_EQ(len.diagnostics[0].suggestion, "did you mean 'len'?");
  EXPECT_EQ(evaluate("pi").value->tag(), value::Tag::Float);
  EXPECT_EQ(evaluate("pi").value->real(), 3.141592653589793);
}

// a reads b before b is declared and still gets 3. Re-reading a after a caller's scope binds b =
// 100 still gives 3, because a is cached and evaluated in its own scope. c = random() prints the
// same both times, showing one evaluation.
TEST(Eval, ConstantsAreEvaluatedOnceInTheirOwnScope) {
  Session s("const a = b + 1\nconst b = 2\nconst c = random()\n");
  EXPECT_EQ(s.constant("a")->display(), "3");
  s.a().push_scope();
  s.a().declare("b", value::Value::exact_int(100), false);  // a caller's b is not seen
  EXPECT_EQ(s.constant("a")->display(), "3");
  EXPECT_EQ(s.constant("c")->display(), s.constant("c")->display());
  EXPECT_TRUE(s.diagnostics().empty());
}

// The cycle a to b to a is reported once, with S2006 at a's name: bytes 6 to 7 follow "const ".
// Later lookups report nothing new.
TEST(Eval, SelfReferenceIsReportedOnceAtTheDeclaration) {
  const std::string src = "const a = b\nconst b = a + 1\n";
  Session s(src);
  EXPECT_FALSE(s.constant("a"));
  EXPECT_FALSE(s.constant("b"));
  EXPECT_FALSE(s.constant("a"));
  ASSERT_EQ(s.diagnostics().size(), 1u);
  EXPECT_EQ(s.diagnostics()[0].code, "S2006");
  EXPECT_EQ(s.diagnostics()[0].message, "'a' depends on itself");
  EXPECT_EQ(s.diagnostics()[0].span.start, 6u);  // the name in "const a"
  EXPECT_EQ(s.diagnostics()[0].span.end, 7u);
}

// A declared type converts the value (1/8 becomes a Duration) or checks it (Velocity must lie in
// [0, 1]).
TEST(Eval, DeclaredTypeOfAConstantConverts) {
  run_eval_table({
      {"q", "1/8 of a whole note", "const q: Duration = 1/8"},
      {"v", "T3009 expected Velocity in [0, 1], found Number (1.2)", "const v: Velocity = 1.2"},
  });
}

// Among the functions: a function with no return gives nothing, but one typed Number must return
// on every path. A default such as b = a cannot see earlier parameters. A user len replaces the
// built-in.
TEST(Eval, UserFunctions) {
  const char* fns =
      "fn double(x: Number) -> Number {\n    return x * 2\n}\n"
      "fn greet(name, greeting = \"hello\") {\n    return greeting + \" \" + name\n}\n"
      "fn nothing_back() {\n    let x = 1\n}\n"
      "fn typed_nothing() -> Number {\n    let x = 1\n}\n"
      "fn bare_return() {\n    return\n}\n"
      "fn uses_other(a, b = a) {\n    return b\n}\n"
      "fn loops(n) {\n    let acc = 0\n    repeat n {\n        acc = acc + 1\n    }\n"
      "    for i in 0..n {\n        acc = acc + i\n    }\n    return acc\n}\n"
      "fn early(xs) {\n    for x in xs {\n        if x > 2 {\n            return x\n        }\n"
      "    }\n    return 0\n}\n"
      "fn assign_loop_var() {\n    for i in [1] {\n        i = 2\n    }\n}\n"
      "fn assign_const() {\n    const k = 1\n    k = 2\n}\n"
      "fn assign_global() {\n    quarter = 2\n}\n"
      "fn assign_unknown() {\n    zz = 2\n}\n"
      "fn plays() {\n    play C4\n}\n"
      "fn len(xs) {\n    return \"mine\"\n}\n"
      "fn let_nothing() {\n    let x = bare_return()\n}\n";
  run_eval_table({
      {"double(4)", "8", fns},
      {"double(x: 4)", "8", fns},
      {"greet(\"you\")", "hello you", fns},
      {"greet(greeting: \"hi\", name: \"you\")", "hi you", fns},
      {"nothing_back()", "nothing", fns},
      {"typed_nothing()", "T3009 function 'typed_nothing' must return a Number on every path",
       fns},
      {"bare_return()", "nothing", fns},
      {"loops(3)", "6", fns},
      {"loops(-1)", "T3001 a repeat count is a non-negative integer, found -1", fns},
      {"early([1, 5, 7])", "5", fns},
      {"early(3)", "T3012 'for' iterates over a list or a range, found Number", fns},
      {"len([1])", "mine", fns},
      {"double(\"a\")", "T3009 expected Number, found String (a)", fns},
      {"double(x: 1, 2)", "S2005 positional arguments must come before named ones", fns},
      {"double(1, 2)", "S2005 function 'double' takes 1 argument, but 2 were given", fns},
      {"greet(1, 2, 3)", "S2005 function 'greet' takes 2 arguments, but 3 were given", fns},
      {"double(1, x: 2)", "S2005 parameter 'x' is given twice", fns},
      {"double(y: 2)", "S2005 unknown parameter of function 'double' 'y'", fns},
      {"greet()", "S2005 function 'greet' is missing its argument 'name'", fns},
      {"uses_other(1)", "S2001 unknown name 'a'", fns},
      {"assign_loop_var()", "S2007 'i' is constant and cannot be assigned", fns},
      {"assign_const()", "S2007 'k' is constant and cannot be assigned", fns},
      {"assign_global()", "S2007 'quarter' is a top-level definition and cannot be assigned", fns},
      {"assign_unknown()", "S2001 'zz' is not defined", fns},
      {"plays()", "S2008 this statement is not allowed in a function", fns},
      {"let_nothing()", "T3001 this expression produces no value", fns},
      {"arpeggio([C4])", "S2003 pattern 'arpeggio' produces notes, not a value"},
      {"mf(1)", "S2003 'mf' is not a function"},
      {"nosuch(1)", "S2001 unknown function 'nosuch'"},
      {"lenn([1])", "S2001 unknown function 'lenn'"},
      {"len(xs: [1])", "S2005 built-in function 'len' takes positional arguments only"},
  });
  // An unknown parameter name suggests the closest parameter, here z to x.
  auto out = evaluate("double(z: 1)", fns);
  EXPECT_EQ(out.diagnostics[0].suggestion, "did you mean 'x'?");
}

// loop_hides: the loop's i hides the outer i = 100 only inside the loop, so sum is 0 + 2 + 4 = 6
// and i is back to 100. Lookup is lexical: peek cannot see caller's secret. twice (20) and early
// (11) read the global base = 10, whatever locals shadow it.
TEST(Eval, LocalNamesFollowTheirBlocksFramesAndDeclarations) {
  const char* fns =
      "const base = 10\n"
      "const twice = base * 2\n"
      "const early = add_base(1)\n"
      "fn add_base(n) {\n    return n + base\n}\n"
      "fn nested() {\n    let x = 1\n    let seen = []\n    if true {\n        let x = 2\n"
      "        if true {\n            let x = 3\n            x = x + 10\n"
      "            seen = seen + [x]\n        }\n        seen = seen + [x]\n    }\n"
      "    return seen + [x]\n}\n"
      "fn loop_hides(n) {\n    let i = 100\n    let sum = 0\n    for i in 0..n {\n"
      "        let j = i * 2\n        sum = sum + j\n    }\n    return [sum, i]\n}\n"
      "fn loop_var_after() {\n    for k in 0..3 {\n        let m = k\n    }\n    return k\n}\n"
      "fn loop_let_after() {\n    repeat 2 {\n        let m = 1\n    }\n    return m\n}\n"
      "fn like_global(base) {\n    return base + 1\n}\n"
      "fn like_builtin(quarter) {\n    return quarter\n}\n"
      "fn before_let() {\n    let y = base\n    let base = 1\n    return [y, base]\n}\n"
      "fn before_let_unknown() {\n    let y = zz\n    let zz = 1\n    return y\n}\n"
      "fn hides_dependency() {\n    let base = 1000\n    return twice\n}\n"
      "fn peek() {\n    return secret\n}\n"
      "fn caller() {\n    let secret = 1\n    return peek()\n}\n"
      "fn recurse(n) {\n    if n == 0 {\n        return []\n    }\n"
      "    let here = n\n    return recurse(n - 1) + [here]\n}\n";
  run_eval_table({
      {"nested()", "[13, 2, 1]", fns},
      {"loop_hides(3)", "[6, 100]", fns},
      {"loop_var_after()", "S2001 unknown name 'k'", fns},
      {"loop_let_after()", "S2001 unknown name 'm'", fns},
      {"[like_global(1), base]", "[2, 10]", fns},
      {"like_builtin(3)", "3", fns},
      {"before_let()", "[10, 1]", fns},
      {"before_let_unknown()", "S2001 unknown name 'zz'", fns},
      // The constant is first evaluated inside the function, in its own
      // scope: the function's `base` is not the one it reads.
      {"hides_dependency()", "20", fns},
      {"early", "11", fns},
      {"caller()", "S2001 unknown name 'secret'", fns},
      {"recurse(4)", "[1, 2, 3, 4]", fns},
  });
}

// Every call has a frame of its own, whatever runs between its start and
// its end: deeper calls (many, each with several variables), defaults and
// constants evaluated on the way, which see none of the caller's names.
TEST(Eval, FramesOfNestedCallsKeepTheirOwnVariables) {
  // deep(3) joins one "x" per level, giving "xxxx". keeps(50) adds 2k for k = 0 to 50: 2 × 1275 =
  // 2550. outer() is with_default(1) = 1 + tens(2) = 21, plus k = 1, giving 22. reads_late is late
  // = tens(3) = 30, plus 5, giving 35.
  const char* fns =
      "const late = tens(3)\n"
      "fn deep(n) {\n    let a = n\n    let b = [n]\n    let s = \"x\"\n    if n > 0 {\n"
      "        s = s + deep(n - 1)[0]\n        b = b + [a]\n    }\n    return [s, b, a]\n}\n"
      "fn keeps(n) {\n    let mine = n * 2\n    let got = 0\n    if n > 0 {\n"
      "        got = keeps(n - 1)[0]\n    }\n    return [got + mine, n]\n}\n"
      "fn tens(x) {\n    let y = x * 10\n    return y\n}\n"
      "fn with_default(a, b = tens(2)) {\n    return a + b\n}\n"
      "fn outer() {\n    let k = 1\n    return with_default(k) + k\n}\n"
      "fn sees(a, b = k) {\n    return b\n}\n"
      "fn outer_sees() {\n    let k = 1\n    return sees(1)\n}\n"
      "fn reads_late() {\n    let y = 5\n    return late + y\n}\n"
      "fn twice(x, x = 1) {\n    let y = x\n    return y\n}\n";
  run_eval_table({
      {"deep(3)", "[xxxx, [3, 3], 3]", fns},
      {"deep(50)[2]", "50", fns},
      {"keeps(50)", "[2550, 50]", fns},
      {"outer()", "22", fns},
      {"outer_sees()", "S2001 unknown name 'k'", fns},
      {"reads_late()", "35", fns},
      // Parameters that repeat a name bind by name, as before.
      {"twice(5)", "5", fns},
      {"twice(5, 6)", "S2005 parameter 'x' is given twice", fns},
  });
}

// Suggestions come only from names visible at the failing read. A caller's local (peek), an ended
// block's local (gone) or nothing near gives no suggestion; a parameter counts. In tie, abd and
// abb are both one edit from abc, and abb wins.
TEST(Eval, UnknownNamesSuggestOnlyTheNamesInForce) {
  const char* fns =
      "fn typo() {\n    let counter = 1\n    return countr\n}\n"
      "fn peek() {\n    return countr\n}\n"
      "fn caller() {\n    let counter = 1\n    return peek()\n}\n"
      "fn gone() {\n    if true {\n        let counter = 1\n    }\n    return countr\n}\n"
      "fn param(counter) {\n    return countr\n}\n"
      // Two locals at one distance: the byte-wise smaller one is suggested
      // whatever the order of declaration.
      "fn tie() {\n    let abd = 1\n    let abb = 2\n    return abc\n}\n";
  struct Case {
    const char* expr;
    const char* suggestion;
  };
  // An absent suggestion reads as the empty string through `value_or`.
  for (const Case& c : std::vector<Case>{{"typo()", "did you mean 'counter'?"},
                                         {"peek()", ""},
                                         {"caller()", ""},
                                         {"gone()", ""},
                                         {"param(1)", "did you mean 'counter'?"},
                                         {"tie()", "did you mean 'abb'?"}}) {
    auto out = evaluate(c.expr, fns);
    ASSERT_FALSE(out.diagnostics.empty()) << c.expr;
    EXPECT_EQ(out.diagnostics[0].code, "S2001") << c.expr;
    EXPECT_EQ(out.diagnostics[0].suggestion.value_or(""), c.suggestion) << c.expr;
  }
}

TEST(Eval, JoiningOntoAVariableLeavesEveryOtherHolderUnchanged) {
  // A join onto a variable may extend its text or list in place; whatever
  // else holds the old value (another variable, a loop's list, the argument
  // of the caller, the other operand) must still see it unchanged.
  const char* fns =
      "fn texts() {\n    let a = \"x\"\n    let b = a\n    b = b + \"y\"\n"
      "    a = a + \"z\"\n    return [a, b]\n}\n"
      "fn lists() {\n    let a = [1]\n    let b = a\n    b = b + [2]\n    a = a + [3]\n"
      "    return [a, b]\n}\n"
      "fn loop_over_self() {\n    let l = [1, 2]\n    for x in l {\n        l = l + [x]\n    }\n"
      "    return l\n}\n"
      "fn caller() {\n    let mine = \"ab\"\n    let theirs = grow(mine)\n"
      "    return [mine, theirs]\n}\n"
      "fn grow(s) {\n    s = s + \"c\"\n    s = s + \"d\"\n    return s\n}\n"
      "fn doubled() {\n    let s = \"ab\"\n    s = s + s\n    s = s + s\n    return s\n}\n"
      "fn kept_in_list() {\n    let s = \"a\"\n    let l = [s]\n    s = s + \"b\"\n"
      "    return [l, s]\n}\n"
      "fn failed_join() {\n    let s = \"a\"\n    s = s + \"b\"\n    s = s + 1\n    return s\n}\n"
      "fn summed() {\n    return sum([\"a\", \"b\", \"c\"])\n}\n";
  // loop_over_self iterates the list as it was when the loop began, so it appends 1 and 2 once
  // each. doubled joins a variable onto itself twice: "abab", then "abababab". summed shows sum
  // joins strings.
  run_eval_table({
      {"texts()", "[xz, xy]", fns},
      {"lists()", "[[1, 3], [1, 2]]", fns},
      {"loop_over_self()", "[1, 2, 1, 2]", fns},
      {"caller()", "[ab, abcd]", fns},
      {"doubled()", "abababab", fns},
      {"kept_in_list()", "[[a], ab]", fns},
      {"summed()", "abc", fns},
  });
  // The third assignment in failed_join fails, and T3001 comes before anything else.
  auto out = evaluate("failed_join()", fns);
  ASSERT_FALSE(out.diagnostics.empty());
  EXPECT_EQ(out.diagnostics[0].code, "T3001");
}

// up_down walks back without repeating either end: [C4, D4, E4, F4] returns through E4 and D4
// only, and two notes come back unchanged. cents_ratio(1200) is one octave, 2.
TEST(Eval, StandardLibraryFunctions) {
  run_eval_table({
      {"cents_ratio(1200)", "2"},
      {"scale_run(C4, \"major\", 1)", "[C4, D4, E4, F4, G4, A4, B4, C5]"},
      {"up_down([C4, D4, E4, F4])", "[C4, D4, E4, F4, E4, D4]"},
      {"up_down([C4, D4])", "[C4, D4]"},
      {"split_level(1)", "0dB"},
      {"split_level(2)", "-3.0103dB"},
  });
}

// `collect_definitions` inserts standard files first, so a project's quarter overwrites the
// standard one in the globals map.
TEST(Eval, ProjectDefinitionReplacesAStandardOne) {
  EXPECT_EQ(evaluate("quarter", "const quarter = 3").text(), "3");
}

// The lookup of nope adds its own diagnostic, so the count is taken after it. The same code, span
// and message twice is kept once; a new span is kept.
TEST(Eval, DuplicateMessagesAtOneSpanAreListedOnce) {
  Session s("fn f(xs) {\n    for x in xs {\n        let y = x + \"a\"\n    }\n}\n");
  EXPECT_FALSE(s.constant("nope"));
  // Two iterations raise the same message at the same span; f stops at the first.
  const size_t before = s.diagnostics().size();
  s.a().err("T3001", {0, 1, 2}, "same");
  s.a().err("T3001", {0, 1, 2}, "same");
  s.a().err("T3001", {0, 3, 4}, "same");
  EXPECT_EQ(s.diagnostics().size(), before + 2);
}

// The warning, e1 and e2 fill the cap of 3. The fourth, e3, becomes Q6008 at e3's span {0, 7, 9}
// and stops the analysis, so neither the abort nor e4 is recorded.
TEST(Report, CapTurnsTheNextDiagnosticIntoQ6008) {
  Limits limits;
  limits.max_diagnostics = 3;
  Session s("", limits);
  auto& a = s.a();
  a.warn("M4001", {0, 0, 1}, "w");  // warnings count too
  a.err("T3001", {0, 1, 2}, "e1");
  a.err("T3001", {0, 2, 3}, "e2");
  a.err("T3001", {0, 7, 9}, "e3");
  a.abort("Q6002", {0, 9, 9}, "late");
  a.err("T3001", {0, 9, 10}, "e4");
  ASSERT_EQ(a.diagnostics().size(), 4u);
  EXPECT_EQ(a.diagnostics()[3].code, "Q6008");
  EXPECT_EQ(a.diagnostics()[3].message, "more than 3 diagnostics; analysis stopped");
  EXPECT_EQ(a.diagnostics()[3].span, (tonvel_ir::diag::Span{0, 7, 9}));
  EXPECT_TRUE(a.stopped());
}

// abort skips the duplicate check, so the identical Q6004 is recorded a second time. The abort
// also stops the analysis, so the next abort records nothing.
TEST(Report, AbortBypassesDuplicatesButNotStopped) {
  Session s("");
  auto& a = s.a();
  a.err("Q6004", {0, 1, 2}, "x");
  a.abort("Q6004", {0, 1, 2}, "x");
  EXPECT_EQ(a.diagnostics().size(), 2u);
  a.abort("Q6004", {0, 1, 2}, "y");
  EXPECT_EQ(a.diagnostics().size(), 2u);
}

// The edit limit grows with the query: 1 for "ab", 2 at six characters, 3 at nine, and never above
// 3. The 13-character case needs four edits and so finds nothing. An exact match is returned as
// itself.
TEST(Closest, LimitGrowsWithTheNameAndTiesGoToTheSmallerName) {
  using eval::closest;
  std::vector<std::string_view> c = {"maj7", "min7", "abc", "abd"};
  EXPECT_EQ(closest("mj7", c), "maj7");
  EXPECT_EQ(closest("abx", c), "abc");                 // abc and abd tie at 1: the smaller name
  EXPECT_EQ(closest("ab", {"abcd"}), std::nullopt);    // 2 edits, limit 1
  EXPECT_EQ(closest("abcdef", {"abcdxy"}), "abcdxy");  // 6 characters: limit 2
  EXPECT_EQ(closest("abcdefghi", {"abcdefxyz"}), "abcdefxyz");           // 9: limit 3
  EXPECT_EQ(closest("abcdefghijklm", {"abcdefghiwxyz"}), std::nullopt);  // capped at 3
  EXPECT_EQ(closest("len", {"len"}), "len");
  EXPECT_EQ(closest("x", {}), std::nullopt);
}

// Names prepared once give the answers the rule gives over the whole list,
// whichever names are prepared and whichever come with the search.
TEST(Closest, NameIndexAnswersAsTheWholeList) {
  // The names include non-ASCII bytes and an empty name. split takes 0, 4, 8 and 12, covering the
  // cases where nothing, part or all of the list is prepared.
  const std::vector<std::string_view> names = {"maj7", "min7", "abc", "abd", "len", "abcdxy", "abcdefxyz",
                                               "value_0000123", "missing_0000123", "\xC3\x89t\xC3\xA9", "ab", ""};
  for (size_t split = 0; split <= names.size(); split += 4) {
    const std::vector<std::string_view> prepared(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(split));
    const std::vector<std::string_view> more(names.begin() + static_cast<std::ptrdiff_t>(split), names.end());
    const eval::NameIndex index(prepared);
    for (std::string_view query : {"mj7", "abx", "ab", "abcdef", "abcdefghi", "len", "valeu_0000123", "x",
                                   "\xC3\xA9t\xC3\xA9", "missing_0000124", ""}) {
      EXPECT_EQ(index.closest(query, more), eval::closest(query, names)) << query << " split " << split;
    }
  }
}

}  // namespace
}  // namespace tonvel_semantics::testing

namespace tonvel_semantics::testing {
namespace {

// The flag is set directly through `TestSeam`. Unknown and instrument names then read as their own
// text without a diagnostic, while known constants still evaluate.
TEST(Eval, NamesAsTextTurnsUnknownNamesAndInstrumentsIntoStrings) {
  Session s("");
  eval::TestSeam::names_as_text(s.a()) = true;
  EXPECT_EQ(s.a().lookup("hall", {})->display(), "hall");
  EXPECT_EQ(s.a().lookup("GrandPiano", {})->display(), "GrandPiano");
  EXPECT_EQ(s.a().lookup("quarter", {})->display(), "1/4 of a whole note");
  EXPECT_TRUE(s.diagnostics().empty());
}

// Each `CallFrame` takes one depth level while the limit of 2 allows. The third converts to false,
// records one diagnostic and stops the analysis, and the depth stays at 2 because it took no
// level.
TEST(Eval, CallFrameStopsAtTheCallDepthLimit) {
  Limits limits;
  limits.max_call_depth = 2;
  Session s("", limits);
  {
    eval::CallFrame outer(s.a(), {0, 1, 2});
    eval::CallFrame inner(s.a(), {0, 1, 2});
    eval::CallFrame over(s.a(), {0, 3, 4});
    EXPECT_TRUE(outer);
    EXPECT_TRUE(inner);
    EXPECT_FALSE(over);
    EXPECT_EQ(eval::TestSeam::call_depth(s.a()), 2u);
  }
  EXPECT_EQ(eval::TestSeam::call_depth(s.a()), 0u);  // every frame gave its level back
  ASSERT_EQ(s.diagnostics().size(), 1u);
  EXPECT_EQ(s.diagnostics()[0].message,
            "calls are nested deeper than 2 levels (unbounded recursion?)");
  EXPECT_TRUE(s.a().stopped());
}

// The evaluator starts with one scope, so x = 1 lands there. The second pop removes that base
// scope, the third does nothing, and y then has no scope to go into.
TEST(Eval, ScopesDeclareReplaceAndPop) {
  Session s("");
  auto& a = s.a();
  a.declare("x", value::Value::exact_int(1), false);
  a.push_scope();
  a.declare("x", value::Value::exact_int(2), true);
  a.declare("x", value::Value::exact_int(3), true);  // replaces in the innermost scope
  EXPECT_EQ(a.lookup("x", {})->display(), "3");
  a.pop_scope();
  EXPECT_EQ(a.lookup("x", {})->display(), "1");
  a.pop_scope();
  a.pop_scope();                                      // popping an empty stack does nothing
  a.declare("y", value::Value::exact_int(1), false);  // with no scope the value is dropped
  EXPECT_TRUE(eval::TestSeam::scopes(a).empty());
}

}  // namespace
}  // namespace tonvel_semantics::testing
