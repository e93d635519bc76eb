// Declared value types: what each name accepts, the conversion of exact
// Numbers to Durations, and the three errors.

#include <gtest/gtest.h>

#include "eval_fixture.hpp"

namespace tonvel_semantics::testing {
namespace {

struct TypeCase {
  // Spliced into the source "const probe: <decl>"; expected is either the first diagnostic's code
  // and message or the value's type name and display.
  const char* decl;  // "Type = value"
  const char* expected;
};

TEST(DeclaredTypes, AcceptConvertOrReport) {
  const TypeCase cases[] = {
      {"Duration = 1/8", "Duration 1/8 of a whole note"},
      {"Beat = 1/4", "Duration 1/4 of a whole note"},
      {"Duration = 0.125", "T3009 expected Duration, found Number (0.125)"},
      {"Velocity = 1.2", "T3009 expected Velocity in [0, 1], found Number (1.2)"},
      {"Velocity = 1/2", "Number 1/2"},
      {"Pan = -1", "Number -1"},
      {"Pan = 1.5", "T3009 expected Pan in [-1, 1], found Number (1.5)"},
      {"Number = 2.5", "Number 2.5"},
      {"Note = C4", "Pitch C4"},
      {"Pitch = Eb", "T3009 expected Pitch, found PitchClass (Eb)"},
      {"Any = Eb", "PitchClass Eb"},
      {"Gain = -3dB", "Gain -3dB"},
      {"List = [1, \"a\"]", "List<Any> [1, a]"},
      {"List<Duration> = [1/4, 1/8]", "List<Duration> [1/4 of a whole note, 1/8 of a whole note]"},
      {"List<Pitch> = [C4, 1]", "T3009 expected Pitch, found Number (1)"},
      {"List<Number> = 3", "T3009 expected List, found Number (3)"},
      {"Chord = C4", "T3009 expected Chord, found Pitch (C4)"},
      {"Scale = [C4, D4]", "List<Pitch> [C4, D4]"},
      {"Signal = 1", "T3010 'Signal' is not a value type in Tonvel 0.1"},
      {"TimeSignature = 1", "T3010 'TimeSignature' is not a value type in Tonvel 0.1"},
      {"Velocty = 1", "S2004 unknown type 'Velocty'"},
  };
  // Each case gets a fresh Session, so diagnostics from one declaration never leak into the next.
  for (const TypeCase& c : cases) {
    Session s(std::string("const probe: ") + c.decl + "\n");
    auto v = s.constant("probe");
    // A diagnostic takes precedence over any value, and only the first one is compared; "<stop>"
    // marks a case with neither a value nor a diagnostic.
    std::string got = !s.diagnostics().empty()
                          ? tonvel_testing::code_and_message(s.diagnostics()[0])
                          : (v ? v->type_name() + " " + v->display() : "<stop>");
    EXPECT_EQ(got, c.expected) << c.decl;
  }
}

TEST(DeclaredTypes, HelpAndSuggestion) {
  // Both bad declarations share one session, so the diagnostics arrive in the order the constants
  // are requested: a first, then b.
  Session s("const a: Signal = 1\nconst b: Velocty = 1\n");
  s.constant("a");
  s.constant("b");
  ASSERT_EQ(s.diagnostics().size(), 2u);
  // The non-value type error carries help listing the accepted types, while the unknown type error
  // carries a spelling suggestion plus a fix that replaces the name.
  EXPECT_EQ(s.diagnostics()[0].suggestion,
            "values can be Number, Bool, String, Pitch, Interval, Duration, Time, Frequency, Gain, "
            "Tempo, Velocity, Pan, List<T>, Chord, Scale");
  EXPECT_EQ(s.diagnostics()[1].suggestion, "did you mean 'Velocity'?");
  ASSERT_TRUE(s.diagnostics()[1].fix);
  EXPECT_EQ(s.diagnostics()[1].fix->replacement, "Velocity");
}

TEST(DeclaredTypes, ParametersDefaultsAndResults) {
  // The declared parameter type applies both to the default and to passed arguments, so a float
  // argument is rejected just as a float literal is.
  const char* fns =
      "fn len_of(step: Duration = 1/8) {\n    return step\n}\n"
      "fn half(x: Number) -> Duration {\n    return x / 2\n}\n";
  EXPECT_EQ(evaluate("len_of()", fns).text(), "1/8 of a whole note");
  EXPECT_EQ(evaluate("len_of(1/4)", fns).text(), "1/4 of a whole note");
  EXPECT_EQ(evaluate("len_of(0.125)", fns).text(),
            "T3009 expected Duration, found Number (0.125)");
  // A declared result type converts the returned value.
  auto out = evaluate("half(1)", fns);
  ASSERT_TRUE(out.value);
  EXPECT_EQ(out.value->tag(), value::Tag::Duration);
  // 1 / 2 stays exact and converts to a Duration, but 0.5 is a float, so 0.5 / 2 gives Number 0.25
  // and is rejected like the literal 0.125.
  EXPECT_EQ(evaluate("half(0.5)", fns).text(), "T3009 expected Duration, found Number (0.25)");
}

}  // namespace
}  // namespace tonvel_semantics::testing
