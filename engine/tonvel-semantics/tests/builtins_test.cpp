// The built-in functions and constants: each case is a call and either the
// value's display text or the first diagnostic as "code: message".

#include "builtins/call.hpp"
#include "builtins/scales.hpp"

#include <gtest/gtest.h>

#include "eval_fixture.hpp"

namespace tonvel_semantics::testing {
namespace {

// One table row. `evaluate` binds `expr` to a constant named probe after an empty prelude.
// `expected` is compared with `Outcome::text`, so it holds either the value's display text or the
// first diagnostic's code, a space and its message.
struct BuiltinCase {
  const char* expr;
  const char* expected;
};

// Each row builds a fresh `Session` through `evaluate`, so no row sees another's random state,
// cached constants or diagnostics. The loop does not stop at a mismatch; the streamed expression
// names each failing row.
void run_builtin_table(const std::vector<BuiltinCase>& cases) {
  for (const BuiltinCase& c : cases) {
    EXPECT_EQ(evaluate(c.expr).text(), c.expected) << c.expr;
  }
}

// The positions pinned here are len first, note_value at index 20 and sum last. The word list has
// 33 entries and the chord names 17. `find` matches case-sensitively, so "Len" yields null.
TEST(Builtins, TableOrderAndLookups) {
  const auto& t = builtins::table();
  EXPECT_EQ(t.front().name, "len");
  EXPECT_EQ(t[20].name, "note_value");
  EXPECT_EQ(t.back().name, "sum");
  ASSERT_NE(builtins::find("degree"), nullptr);
  EXPECT_EQ(builtins::find("degree")->signature, "degree(n: Number, octave: Number = 4) -> Pitch");
  EXPECT_EQ(builtins::find("Len"), nullptr);
  EXPECT_EQ(builtins::words().size(), 33u);
  EXPECT_EQ(builtins::words()[14], "maj");
  EXPECT_EQ(builtins::words()[32], "off");
  EXPECT_EQ(builtins::chord_names().size(), 17u);
  // `mode_by_name` gives the model's `Mode` paired with its step list. Blues has six steps,
  // matching the six pitches `scale(A3, blues)` yields below.
  auto blues = builtins::mode_by_name("blues");
  ASSERT_TRUE(blues);
  EXPECT_EQ(blues->first, tonvel_ir::music::Mode::Blues);
  EXPECT_EQ(blues->second.size(), 6u);
  EXPECT_EQ(builtins::mode_steps(tonvel_ir::music::Mode::Chromatic).size(), 12u);
  // `constant` knows only value names: len is a function and yields nothing, while dorian is a
  // mode word and tau is the exact double of two pi.
  EXPECT_FALSE(builtins::constant("len"));
  EXPECT_EQ(builtins::constant("dorian")->display(), "dorian");
  EXPECT_EQ(builtins::constant("tau")->real(), 6.283185307179586);
}

// Every row has its handler and sensible counts, and the mode words are the
// program model's own names of the modes.
TEST(Builtins, RowsAreCompleteAndModesUseTheModelsNames) {
  for (const auto& b : builtins::table()) {
    EXPECT_NE(b.run, nullptr) << b.name;
    EXPECT_LE(b.min_args, b.max_args) << b.name;
    EXPECT_TRUE(b.signature.starts_with(std::string(b.name) + "(")) << b.name;
  }
  // `kModes` rows must spell each mode exactly as `mode_name` does, so a mode word and the model's
  // display text never differ.
  for (const auto& m : builtins::kModes) {
    EXPECT_EQ(m.name, tonvel_ir::music::mode_name(m.mode));
  }
}

// round(2.5) gives 3 and round(-2.5) gives -3, so halves round away from zero. exp(1000) and
// pow(10, 400) exceed the double range and are reported as T3005 rather than returned as infinity.
// An empty list given to min is reported as an argument-count error.
TEST(Builtins, Numbers) {
  run_builtin_table({
      {"round(2.5)", "3"},
      {"round(-2.5)", "-3"},
      {"floor(-0.5)", "-1"},
      {"ceil(1/3)", "1"},
      {"sqrt(2)", "1.414214"},
      {"sqrt(4)", "2"},
      {"sqrt(-1)", "T3005 'sqrt' is not defined for this argument"},
      {"ln(1)", "0"},
      {"ln(0)", "T3005 'ln' is not defined for this argument"},
      {"exp(1000)", "T3005 'exp' is not defined for this argument"},
      {"pow(2, 0.5)", "1.414214"},
      {"pow(2, 10)", "1024"},
      {"pow(10, 400)", "T3005 'pow' is not defined for this argument"},
      {"abs(-3/4)", "3/4"},
      {"abs(-2st)", "2st"},
      {"abs(-1.5)", "1.5"},
      {"abs(C4)", "T3002 'abs' expects a Number, found Pitch (C4)"},
      {"min(3, 1, 2)", "1"},
      {"max(3, 1, 2)", "3"},
      {"min([4, 2, 9])", "2"},
      {"min([])", "S2005 wrong number of arguments for 'min'"},
      {"min(1, \"a\")", "T3002 'min' cannot compare String with Number"},
      {"max(C4, D4)", "D4"},
      {"clamp(5, 0, 3)", "3"},
      {"clamp(-1, 0, 3)", "0"},
      {"clamp(1, 0, \"a\")", "T3002 'clamp' needs three values of the same type"},
      {"lerp(0, 10, 1/4)", "2.5"},
      {"sin(0)", "0"},
      {"str(3/4)", "3/4"},
      {"len([1, 2])", "2"},
      {"len(3)", "T3002 'len' expects a List, found Number (3)"},
  });
  // Results of sin, cos, exp, ln and lerp stay floats; integral finite results are exact.
  EXPECT_EQ(evaluate("ln(1)").value->tag(), value::Tag::Float);
  // lerp(0, 10, 1) is the whole number 10 yet stays Float, while round(2.5) is Exact and sqrt(2),
  // being irrational, is Float.
  EXPECT_EQ(evaluate("lerp(0, 10, 1)").value->tag(), value::Tag::Float);
  EXPECT_EQ(evaluate("round(2.5)").value->tag(), value::Tag::Exact);
  EXPECT_EQ(evaluate("sqrt(2)").value->tag(), value::Tag::Float);
  // A type error's suggestion is the builtin's full signature behind "signature: ".
  auto bad = evaluate("len(3)");
  EXPECT_EQ(bad.diagnostics[0].suggestion, "signature: len(xs: List) -> Number");
}

// The count is checked against the row's minimum and maximum before any argument's type. For
// example, max() fails on count although max also accepts a single list, and degree(1, 2, 3)
// exceeds degree's two parameters.
TEST(Builtins, ArgumentCountIsCheckedBeforeAnyArgument) {
  run_builtin_table({
      {"len()", "S2005 wrong number of arguments for 'len'"},
      {"len(1, 2)", "S2005 wrong number of arguments for 'len'"},
      {"random(1)", "S2005 wrong number of arguments for 'random'"},
      {"degree(1, 2, 3)", "S2005 wrong number of arguments for 'degree'"},
      {"max()", "S2005 wrong number of arguments for 'max'"},
  });
  // A count error carries the same "signature: " suggestion as a type error.
  EXPECT_EQ(evaluate("pow(1)").diagnostics[0].suggestion,
            "signature: pow(base: Number, exponent: Number) -> Number");
}

// midi(60.5) is shown as the nearest note plus an offset: 60.5 is C#4 (61) less 50 cents. The MIDI
// range is inclusive: -12 is C-2, 141 is rejected. linear(-6dB) is 10^(-6/20), about 0.501187, and
// db(0) is refused because the ratio must be positive.
TEST(Builtins, TimeAndPitch) {
  run_builtin_table({
      {"note_value(1/8)", "1/8 of a whole note"},
      {"note_value(0.125)", "T3002 'note_value' expects a Duration, found Number (0.125)"},
      {"dotted(1/4)", "3/8 of a whole note"},
      {"triplet(1/4)", "1/6 of a whole note"},
      {"seconds(1/4)", "0.5s"},
      {"beats(3/4)", "3"},
      {"hz(A4)", "440Hz"},
      {"midi(60.5)", "C#4-50cents"},
      {"midi(141)", "T3005 MIDI note 141 is outside [-12, 140]"},
      {"midi(-12)", "C-2"},
      {"pitch_number(C4)", "60"},
      {"pitch_number(midi(60.25))", "60.25"},
      {"db(1)", "0dB"},
      {"db(0)", "T3005 db(x) needs a positive ratio"},
      {"linear(-6dB)", "0.501187"},
      {"linear(0.5)", "T3002 'linear' expects a Gain, found Number (0.5)"},
      {"octave(C4)", "4"},
      {"octave(B3)", "3"},
      {"pitch_class(B3)", "11"},
      {"interval(C4, G4)", "7st"},
      {"transpose(C4, 7st)", "G4"},
      {"transpose([C4, E4], 2st)", "[D4, F#4]"},
      {"transpose(C4, 7)", "T3002 'transpose' expects an Interval such as 7st, found Number (7)"},
      {"transpose(1, 7st)",
       "T3002 'transpose' expects a Pitch or a list of pitches, found Number (1)"},
  });
  // Constants are evaluated on first lookup, so a tempo set after the `Session` is built still
  // applies. At tempo 60 a quarter note takes 1s, against 0.5s in the table above.
  Session s("const probe = seconds(1/4)\n");
  s.music().tempo = 60.0;
  EXPECT_EQ(s.constant("probe")->display(), "1s");
}

// A chord or scale name may be a string or a bare word, and both give equal lists. invert by 1
// lifts the lowest note an octave to the end: [C4, E4, G4] becomes [E4, G4, C5]. By -1 it drops
// the last note an octave to the front: G4 becomes G3. 65 is over the 64-inversion cap.
TEST(Builtins, ScalesChordsAndInversions) {
  run_builtin_table({
      {"chord(C4, \"maj9\")", "[C4, E4, G4, B4, D5]"},
      {"chord(C4, major)", "[C4, E4, G4]"},
      {"chord(C4, maj) == chord(C4, \"major\")", "true"},
      {"chord(C4, \"mj7\")", "S2001 unknown chord quality 'mj7'"},
      {"chord(C4, 7)", "T3002 'chord' expects a name such as minor or maj7, found Number (7)"},
      {"scale(A3, blues)", "[A3, C4, D4, D#4, E4, G4]"},
      {"scale(C4, minor) == scale(C4, \"minor\")", "true"},
      {"scale(C4, \"dorien\")", "S2001 unknown scale mode 'dorien'"},
      {"invert([C4, E4, G4], 1)", "[E4, G4, C5]"},
      {"invert([G4, C4, E4], -1)", "[G3, C4, E4]"},
      {"invert([C4, E4, G4], 65)",
       "T3005 invert needs a non-empty chord and at most 64 inversions"},
      {"invert([], 1)", "T3005 invert needs a non-empty chord and at most 64 inversions"},
      {"invert([C4, 1], 1)",
       "T3002 'invert' expects a list of pitches, found List<Any> ([C4, 1])"},
  });
  // An unknown quality suggests the closest known name. The fix replaces only the name's text,
  // maj7, with no quotes.
  auto out = evaluate("chord(C4, \"mj7\")");
  EXPECT_EQ(out.diagnostics[0].suggestion, "did you mean 'maj7'?");
  ASSERT_TRUE(out.diagnostics[0].fix);
  EXPECT_EQ(out.diagnostics[0].fix->replacement, "maj7");
}

// Without a key, degree() reports M4018, and the suggestion shows the key declaration to write.
TEST(Builtins, DegreeNeedsTheKey) {
  EXPECT_EQ(evaluate("degree(1)").text(), "M4018 degree() needs the key of the composition");
  EXPECT_EQ(evaluate("degree(1)").diagnostics[0].suggestion,
            "declare it before the tracks: key D minor");
  // None of these constants is evaluated until looked up, so the key set below governs all of
  // them.
  Session s(
      "const d1 = degree(1)\nconst d9 = degree(9)\nconst d0 = degree(0)\n"
      "const low = degree(1, -2)\nconst dm = degree(3, 3)\n");
  using tonvel_ir::music::Mode;
  s.music().key = tonvel_ir::music::Key{0, 0, 0, Mode::Major};  // C major
  EXPECT_EQ(s.constant("d1")->display(), "C4");
  // In C major at the default octave 4, degree 9 wraps past the seven steps into the next octave:
  // 9 - 7 = 2 gives D5.
  EXPECT_EQ(s.constant("d9")->display(), "D5");
  EXPECT_FALSE(s.constant("d0"));
  EXPECT_EQ(s.diagnostics().back().message,
            "degree() takes a degree from 1 and an octave from -1 to 9");
  // Octave -2 is below the allowed -1 and fails like degree 0.
  EXPECT_FALSE(s.constant("low"));
  // The key is changed between lookups, and dm is evaluated only now: degree 3 of D minor at
  // octave 3 is F3.
  s.music().key = tonvel_ir::music::Key{2, 0, 1, Mode::Minor};  // D minor
  EXPECT_EQ(s.constant("dm")->display(), "F3");
}

// euclid(3, 8) places hits at steps 0, 3 and 6. rotate moves left for positive counts and right
// for negative ones. take and drop clamp the count to the list length. Equality is enharmonic, so
// contains finds Db where C# stands. sum of lists concatenates them, and the empty sum is exact 0.
TEST(Builtins, Lists) {
  run_builtin_table({
      {"euclid(3, 8)", "[true, false, false, true, false, false, true, false]"},
      {"euclid(0, 4)", "[false, false, false, false]"},
      {"euclid(5, 4)", "T3005 euclid needs 0 <= hits <= steps and steps > 0, found 5 and 4"},
      {"reverse([1, 2, 3])", "[3, 2, 1]"},
      {"rotate([1, 2, 3], 1)", "[2, 3, 1]"},
      {"rotate([1, 2, 3], -1)", "[3, 1, 2]"},
      {"rotate([], 5)", "[]"},
      {"take([1, 2, 3], 10)", "[1, 2, 3]"},
      {"take([1, 2, 3], -2)", "[]"},
      {"drop([1, 2, 3], 10)", "[]"},
      {"drop([1, 2, 3], 1)", "[2, 3]"},
      {"take([1], 1.5)", "T3002 'take' expects an integer, found Number (1.5)"},
      {"cycle([1, 2], 5)", "[1, 2, 1, 2, 1]"},
      {"cycle([], 2)", "T3005 cycle needs a non-empty list and a non-negative length"},
      {"cycle([1], 100001)", "Q6004 lists are limited to 100000 elements"},
      {"concat([1], [\"a\"])", "[1, a]"},
      {"contains([1, C#], Db)", "true"},
      {"contains([1], 2)", "false"},
      {"sum([])", "0"},
      {"sum([1/4, 1/8])", "3/8"},
      {"sum([note_value(1/4), 1/8])", "3/8 of a whole note"},
      {"sum([1, \"a\"])", "T3002 cannot sum Number and String"},
      {"sum([[1], [2]])", "[1, 2]"},
  });
}

// random_int(3, 3) returns 3 without choice, yet it still draws.
TEST(Builtins, RandomDrawsFromTheSeededStream) {
  run_builtin_table({
      {"random_int(3, 3)", "3"},
      {"random_int(4, 3)", "T3005 random_int needs lo <= hi, found 4 and 3"},
      {"choose([])", "T3008 cannot choose from an empty list"},
      {"choose([7])", "7"},
      {"shuffle([1])", "[1]"},
  });
  Session s(
      "const r = random()\nconst one = random_int(3, 3)\nconst sh = shuffle([1, 2, 3, 4, 5])\n"
      "const small = shuffle([9])\n");
  // A default-constructed `SplitMix64` starts where the evaluator's does, so replaying `next`
  // predicts each draw. random() keeps the top 53 bits of the output (z >> 11) and scales them by
  // 2^-53, giving a double in [0, 1).
  eval::SplitMix64 expected;  // the evaluator's initial state
  const uint64_t z = expected.next();
  EXPECT_EQ(s.constant("r")->real(), static_cast<double>(z >> 11) * 0x1.0p-53);
  // Equal states prove random() drew exactly once.
  EXPECT_EQ(s.a().rng().state, expected.state);
  s.constant("one");  // draws once even for a single value
  expected.next();
  EXPECT_EQ(s.a().rng().state, expected.state);
  // The shuffle is checked only as a permutation: five items, each of 1 to 5 present. The order
  // depends on the draws and is not pinned.
  auto sh = s.constant("sh");
  ASSERT_TRUE(sh);
  EXPECT_EQ(sh->items().size(), 5u);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_TRUE(value::equal(value::Value::boolean(true),
                             value::Value::boolean(std::any_of(
                                 sh->items().begin(), sh->items().end(), [&](const auto& v) {
                                   return value::equal(v, value::Value::exact_int(k));
                                 }))));
  }
  // A one-element shuffle leaves the state untouched, unlike random_int over a single value.
  const uint64_t before = s.a().rng().state;
  s.constant("small");  // one element draws nothing
  EXPECT_EQ(s.a().rng().state, before);
}

// The number of values from INT64_MIN to INT64_MAX is 2^64, one more than a uint64_t holds. The
// result must still be a single draw with no diagnostic.
TEST(Builtins, RandomIntOverTheFullRangeDoesNotOverflow) {
  Session s(
      "const full = random_int(-9223372036854775807 - 1, 9223372036854775807)\n"
      "const wide = random_int(-9223372036854775807, 9223372036854775807)\n");
  eval::SplitMix64 expected;
  auto full = s.constant("full");
  ASSERT_TRUE(full);
  // 2^64 values: the raw 64-bit draw added to lo.
  const uint64_t z = expected.next();
  // With 2^64 values the result is lo + z modulo 2^64. Adding INT64_MIN only flips the top bit,
  // hence z ^ 2^63: z = 0 gives INT64_MIN, and z = 2^63 gives 0.
  EXPECT_EQ(full->rational().num, static_cast<int64_t>(z ^ (uint64_t{1} << 63)));
  auto wide = s.constant("wide");
  ASSERT_TRUE(wide);
  // The wide range holds 2^64 - 1 values, so it takes `below(UINT64_MAX)`. Adding lo = -INT64_MAX
  // is the same as subtracting INT64_MAX.
  const uint64_t below = expected.below(UINT64_MAX);
  EXPECT_EQ(wide->rational().num, static_cast<int64_t>(below - static_cast<uint64_t>(INT64_MAX)));
  EXPECT_TRUE(s.diagnostics().empty());
}

}  // namespace
}  // namespace tonvel_semantics::testing
