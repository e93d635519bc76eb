/*
 * Exercises the value layer directly: pitch names from MIDI numbers, display text and type names,
 * equality and ordering across representations, binary arithmetic with its typed failures, and
 * integer extraction. Exact rationals (exact, exact_int), floats (number) and exact-rational
 * Durations are kept apart throughout, and many cases show the same operation giving a different
 * result depending on which representation an operand uses. The outcome helper flattens an
 * OpResult into one string so table-driven cases can compare successes and each failure kind with
 * EXPECT_EQ.
 */
#include "tonvel_semantics/value.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tonvel_semantics::value {
namespace {

using BinOp = tonvel_parser::ast::BinOp;

// Dereferences make's result without checking, so it must only be given fractions that make
// accepts; every call here uses a positive denominator.
Rational q(int64_t n, int64_t d) { return *Rational::make(n, d); }

// The display of an operation's value, or the name of its failure.
std::string outcome(const OpResult& r) {
  // Success renders as "Type display", for example "Number 1/3"; failures map to their kind name,
  // and messages gain a "Message: " prefix.
  if (const auto* v = std::get_if<Value>(&r)) return v->type_name() + " " + v->display();
  const auto& e = std::get<OpError>(r);
  if (std::holds_alternative<Unsupported>(e)) return "Unsupported";
  if (std::holds_alternative<DivisionByZero>(e)) return "DivisionByZero";
  if (std::holds_alternative<Overflow>(e)) return "Overflow";
  // Any other error alternative reaches std::get here, which throws std::bad_variant_access.
  return "Message: " + std::get<Message>(e).text;
}

TEST(PitchName, NamesOctavesAndCents) {
  struct Case {
    double midi;
    const char* name;
  };
  // 60 is C4 and 69 is A4; a fractional value rounds to the nearest semitone plus signed cents, so
  // 61.25 gives C#4+25cents, 59.8 gives C4-20cents, and the half-way 60.5 rounds up to
  // C#4-50cents.
  for (Case c : {Case{60.0, "C4"}, Case{61.25, "C#4+25cents"}, Case{59.8, "C4-20cents"},
                 Case{-1.0, "B-2"}, Case{60.5, "C#4-50cents"}, Case{69.0, "A4"}, Case{0.0, "C-1"},
                 Case{-12.0, "C-2"}, Case{127.0, "G9"}}) {
    EXPECT_EQ(pitch_name(c.midi), c.name) << c.midi;
  }
}

TEST(ValueText, DisplayAndTypeNames) {
  struct Case {
    Value v;
    const char* display;
    const char* type;
  };
  // The float cases show rounding to six decimals with trailing zeros dropped (1.0/3.0 gives
  // 0.333333, 1e-7 gives 0, -6.0000004 dB gives -6dB). List type names follow the elements: empty
  // gives List, uniform elements give List<T>, mixed exact and float numbers still give
  // List<Number>, and anything else mixed gives List<Any>.
  const Case cases[] = {
      {Value::exact(q(1, 3)), "1/3", "Number"},
      {Value::exact_int(-7), "-7", "Number"},
      {Value::number(1.0 / 3.0), "0.333333", "Number"},
      {Value::number(1e-7), "0", "Number"},
      {Value::number(-0.0), "-0", "Number"},
      {Value::number(2.5), "2.5", "Number"},
      {Value::number(1e20), "100000000000000000000", "Number"},
      {Value::duration(q(3, 8)), "3/8 of a whole note", "Duration"},
      {Value::boolean(true), "true", "Bool"},
      {Value::str("a b"), "a b", "String"},
      {Value::pitch(61.25), "C#4+25cents", "Pitch"},
      {Value::pitch_class(1, -1), "Db", "PitchClass"},
      {Value::interval(7), "7st", "Interval"},
      {Value::time(0.25), "0.25s", "Time"},
      {Value::frequency(440), "440Hz", "Frequency"},
      {Value::gain(-6.0000004), "-6dB", "Gain"},
      {Value::tempo(120), "120bpm", "Tempo"},
      {Value::angle(45), "45deg", "Angle"},
      {Value::nothing(), "nothing", "Nothing"},
      {Value::list(ValueList{}), "[]", "List"},
      {Value::list({Value::exact_int(1), Value::str("a"), Value::pitch(60)}), "[1, a, C4]",
       "List<Any>"},
      {Value::list({Value::pitch(60), Value::pitch(62)}), "[C4, D4]", "List<Pitch>"},
      {Value::list({Value::exact_int(1), Value::number(0.5)}), "[1, 0.5]", "List<Number>"},
      {Value::list({Value::list({Value::exact_int(1)}), Value::list({Value::str("a")})}),
       "[[1], [a]]", "List<List<Number>>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.display(), c.display);
    EXPECT_EQ(c.v.type_name(), c.type) << c.display;
  }
}

TEST(ValueEquality, AcrossRepresentations) {
  // Equality crosses exact and float numbers and Duration versus exact Number, but not Duration
  // versus float; nothing and NaN are never equal even to themselves, and Number 60 differs from
  // Pitch 60.
  EXPECT_TRUE(equal(Value::exact_int(1), Value::number(1.0)));
  EXPECT_TRUE(equal(Value::duration(q(1, 4)), Value::exact(q(1, 4))));
  EXPECT_FALSE(equal(Value::duration(q(1, 4)), Value::number(0.25)));
  EXPECT_FALSE(equal(Value::nothing(), Value::nothing()));
  EXPECT_FALSE(equal(Value::number(NAN), Value::number(NAN)));
  EXPECT_TRUE(equal(Value::pitch_class(0, 1), Value::pitch_class(1, -1)));  // C# == Db
  EXPECT_FALSE(equal(Value::pitch_class(0, 0), Value::pitch_class(1, 0)));
  auto l12 = Value::list({Value::exact_int(1), Value::exact_int(2)});
  EXPECT_TRUE(equal(l12, Value::list({Value::exact_int(1), Value::exact_int(2)})));
  EXPECT_FALSE(equal(Value::list({Value::exact_int(1)}), l12));
  EXPECT_FALSE(equal(Value::exact_int(60), Value::pitch(60)));
  EXPECT_FALSE(equal(Value::str("a"), Value::str("ab")));
}

TEST(ValueOrder, ComparableAndIncomparablePairs) {
  // compare returns an empty optional for incomparable pairs, and lt treats that as false, so
  // incomparable pairs are checked through compare itself below.
  auto lt = [](const Value& a, const Value& b) {
    auto o = compare(a, b);
    return o && *o < 0;
  };
  EXPECT_TRUE(lt(Value::exact(q(1, 3)), Value::number(0.34)));
  EXPECT_TRUE(lt(Value::exact(q(1, 8)), Value::duration(q(1, 4))));
  EXPECT_TRUE(lt(Value::boolean(false), Value::boolean(true)));
  EXPECT_TRUE(lt(Value::str("ab"), Value::str("abc")));
  EXPECT_TRUE(lt(Value::str("Z"), Value::str("\xc3\xa9")));  // byte-wise, non-ASCII after ASCII
  EXPECT_TRUE(lt(Value::pitch(60), Value::pitch(61)));
  // Large exact numbers compare exactly, not through floats.
  EXPECT_TRUE(lt(Value::exact(q(INT64_MAX - 1, 1)), Value::exact(q(INT64_MAX, 1))));
  // A float and a Duration are incomparable, matching their inequality in the test above.
  EXPECT_FALSE(compare(Value::number(0.25), Value::duration(q(1, 4))));
  EXPECT_FALSE(compare(Value::pitch_class(0, 0), Value::pitch_class(0, 0)));
  EXPECT_FALSE(compare(Value::list(ValueList{}), Value::list(ValueList{})));
  EXPECT_FALSE(compare(Value::nothing(), Value::nothing()));
  EXPECT_FALSE(compare(Value::number(NAN), Value::exact_int(1)));
  EXPECT_FALSE(compare(Value::pitch(60), Value::interval(1)));
}

TEST(ValueArithmetic, Numbers) {
  struct Case {
    BinOp op;
    Value a, b;
    const char* expected;
  };
  // Exact remainders here take the divisor's sign (5 % -3 = -1, since 5 = (-2)(-3) - 1), while the
  // float left operands give 5.0 % -3 = 2 and -5.0 % 3 = 1. Division by -0.0 counts as division by
  // zero, and a float product beyond range, such as 1e308 times 10, reports Overflow.
  const Case cases[] = {
      {BinOp::Rem, Value::exact_int(5), Value::exact_int(-3), "Number -1"},
      {BinOp::Rem, Value::exact_int(-5), Value::exact_int(3), "Number 1"},
      {BinOp::Rem, Value::exact(q(7, 2)), Value::exact_int(1), "Number 1/2"},
      {BinOp::Rem, Value::number(5.0), Value::exact_int(-3), "Number 2"},
      {BinOp::Rem, Value::number(-5.0), Value::exact_int(3), "Number 1"},
      {BinOp::Rem, Value::exact_int(7), Value::exact_int(0), "DivisionByZero"},
      {BinOp::Div, Value::exact_int(1), Value::exact_int(0), "DivisionByZero"},
      {BinOp::Div, Value::number(1.0), Value::number(-0.0), "DivisionByZero"},
      {BinOp::Div, Value::exact_int(1), Value::exact_int(3), "Number 1/3"},
      {BinOp::Mul, Value::number(1e308), Value::exact_int(10), "Overflow"},
      {BinOp::Add, Value::exact(q(1, 3)), Value::number(0.5), "Number 0.833333"},
      // Exact results that leave 64 bits continue as floats.
      {BinOp::Mul, Value::exact_int(int64_t{1} << 40), Value::exact_int(int64_t{1} << 40),
       "Number 1208925819614629200000000"},
      {BinOp::Add, Value::exact_int(INT64_MAX), Value::exact_int(1), "Number 9223372036854776000"},
      {BinOp::Eq, Value::exact_int(1), Value::exact_int(1), "Unsupported"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(arithmetic(c.op, c.a, c.b)), c.expected)
        << c.a.display() << " " << op_symbol(c.op) << " " << c.b.display();
  }
}

TEST(ValueArithmetic, KindsAndUnits) {
  // The error texts are shared by several cases below, so each must match the produced message
  // byte for byte.
  const std::string gain_help =
      "Message: gains combine with gains: -6dB + 3dB; use linear(g) or db(x) to convert";
  const std::string str_help = "Message: convert the other operand with str(x)";
  const std::string secs_help =
      "Message: seconds and musical durations are different types; convert with seconds(d) or "
      "beats(d)";
  struct Case {
    BinOp op;
    Value a, b;
    std::string expected;
  };
  const Case cases[] = {
      {BinOp::Mul, Value::exact_int(2), Value::interval(7), "Interval 14st"},
      {BinOp::Mul, Value::number(0.5), Value::frequency(440), "Frequency 220Hz"},
      {BinOp::Mul, Value::exact_int(2), Value::angle(10), "Unsupported"},
      {BinOp::Add, Value::exact(q(1, 4)), Value::duration(q(1, 4)), "Duration 1/2 of a whole note"},
      {BinOp::Add, Value::duration(q(1, 4)), Value::number(0.5), "Unsupported"},
      {BinOp::Mul, Value::duration(q(1, 4)), Value::number(1.5), "Duration 3/8 of a whole note"},
      {BinOp::Mul, Value::exact_int(3), Value::duration(q(1, 8)), "Duration 3/8 of a whole note"},
      {BinOp::Div, Value::duration(q(1, 4)), Value::exact_int(0), "DivisionByZero"},
      {BinOp::Div, Value::duration(q(1, 4)), Value::number(INFINITY), "Overflow"},
      {BinOp::Div, Value::duration(q(3, 4)), Value::duration(q(1, 4)), "Number 3"},
      {BinOp::Div, Value::duration(q(3, 4)), Value::duration(q(0, 1)), "DivisionByZero"},
      {BinOp::Div, Value::exact_int(1), Value::duration(q(1, 4)), "Unsupported"},
      {BinOp::Mul, Value::duration(q(1, 4)), Value::duration(q(1, 4)),
       "Message: durations can be added, subtracted, scaled by a number or divided by a duration"},
      {BinOp::Add, Value::duration(q(1, 4)), Value::time(1), secs_help},
      {BinOp::Rem, Value::time(1), Value::duration(q(1, 4)), secs_help},
      {BinOp::Add, Value::duration(q(INT64_MAX, 1)), Value::duration(q(1, 1)), "Overflow"},
      {BinOp::Add, Value::exact_int(1), Value::gain(3), gain_help},
      {BinOp::Mul, Value::gain(3), Value::exact_int(2), gain_help},
      {BinOp::Add, Value::gain(-6), Value::gain(3), "Gain -3dB"},
      {BinOp::Mul, Value::gain(-6), Value::gain(3), "Unsupported"},
      {BinOp::Add, Value::pitch(62), Value::exact_int(2),
       "Message: to transpose a pitch add an interval: D4 + 2st, A4 + 25cents"},
      {BinOp::Add, Value::pitch(62), Value::interval(2), "Pitch E4"},
      {BinOp::Add, Value::interval(0.25), Value::pitch(69), "Pitch A4+25cents"},
      {BinOp::Sub, Value::pitch(67), Value::pitch(60), "Interval 7st"},
      {BinOp::Sub, Value::exact_int(1), Value::pitch(60), "Unsupported"},
      {BinOp::Div, Value::time(1), Value::time(4), "Number 0.25"},
      {BinOp::Div, Value::time(1), Value::time(0), "DivisionByZero"},
      {BinOp::Div, Value::interval(7), Value::exact_int(0), "DivisionByZero"},
      {BinOp::Div, Value::angle(90), Value::exact_int(2), "Angle 45deg"},
      {BinOp::Div, Value::angle(90), Value::angle(2), "Unsupported"},
      {BinOp::Sub, Value::angle(90), Value::angle(30), "Angle 60deg"},
      {BinOp::Add, Value::tempo(100), Value::tempo(20), "Tempo 120bpm"},
      {BinOp::Add, Value::str("a"), Value::str("b"), "String ab"},
      {BinOp::Sub, Value::str("a"), Value::str("b"), "Unsupported"},
      {BinOp::Add, Value::str("a"), Value::exact_int(1), str_help},
      {BinOp::Add, Value::exact_int(1), Value::str("a"), str_help},
      {BinOp::Add, Value::list({Value::exact_int(1)}), Value::list({Value::str("a")}),
       "List<Any> [1, a]"},
      {BinOp::Add, Value::list({Value::pitch(60), Value::pitch(64)}), Value::interval(2),
       "List<Pitch> [D4, F#4]"},
      {BinOp::Sub, Value::list({Value::pitch(60)}), Value::interval(1), "List<Pitch> [B3]"},
      {BinOp::Add, Value::list({Value::pitch(60), Value::exact_int(1)}), Value::interval(2),
       "Unsupported"},
      {BinOp::Add, Value::list(ValueList{}), Value::interval(2), "List []"},
      {BinOp::Add, Value::boolean(true), Value::boolean(true), "Unsupported"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(arithmetic(c.op, c.a, c.b)), c.expected)
        << c.a.display() << " " << op_symbol(c.op) << " " << c.b.display();
  }
}

TEST(ValueArithmetic, OperandsAreNotChanged) {
  Value l = Value::list({Value::pitch(60)});
  // Index 0 is the Value alternative, so r copies l only when the addition succeeded; both then
  // reading "[C4]" shows that the sum was returned as a new value and l kept its pitch.
  Value r = arithmetic(BinOp::Add, l, Value::interval(12)).index() == 0 ? l : Value();
  EXPECT_EQ(l.display(), "[C4]");
  EXPECT_EQ(r.display(), "[C4]");
}

TEST(IntegerValue, ExactAndIntegralFloats) {
  // Accepts exact integers and integral floats; fractions, the large float 9e15 and non-Number
  // kinds such as Duration 1 all give an empty result.
  EXPECT_EQ(integer_value(Value::exact_int(-4)), -4);
  EXPECT_EQ(integer_value(Value::number(3.0)), 3);
  EXPECT_FALSE(integer_value(Value::number(2.5)));
  EXPECT_FALSE(integer_value(Value::number(9e15)));
  EXPECT_FALSE(integer_value(Value::exact(q(1, 2))));
  EXPECT_FALSE(integer_value(Value::duration(q(1, 1))));
}

}  // namespace
}  // namespace tonvel_semantics::value
