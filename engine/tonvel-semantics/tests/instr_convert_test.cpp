// Values given to instrument parameters: units, ranges, integers, lists,
// choices, and the suggestions and fixes of refused values.

#include <gtest/gtest.h>

#include "instr_fixture.hpp"
#include "instr/convert.hpp"
#include "instr/resolver.hpp"

namespace tonvel_semantics::testing {
namespace {

using tonvel_ir::diag::Diagnostic;

// Outcome of resolving one synth instrument: the diagnostics the analysis left, the exact source
// that was parsed (so spans can be cut out of it), and one text that table rows compare against.
struct Resolved {
  std::string text;  // the instrument as JSON, or its diagnostics
  std::vector<Diagnostic> diagnostics;
  std::string source;
};

// Resolves `instrument T { model synth <members> }` against the test registry.
Resolved resolve_synth(const std::string& members) {
  // Members go on their own lines inside the body, so several members can be passed joined by
  // newlines, as the repeated cutoff row does.
  const std::string src = "instrument T {\n    model synth\n" + members + "\n}\n";
  // Each call builds a fresh session over the shared registry, so diagnostics and tempo never
  // carry over from one row to the next.
  InstrSession s(src, shared_test_registry());
  auto spec = s.instruments().resolve(tonvel_parser::ast::Ident{"T", {}});
  Resolved r;
  r.diagnostics = s.a().diagnostics();
  r.source = src;
  // A resolved spec gives its JSON and a refusal gives the diagnostic lines, so one string covers
  // both outcomes.
  r.text = spec ? instrument_json(*spec) : diag_text(r.diagnostics);
  // Diagnostics left beside a resolved spec are appended after " + ", so a row that expects bare
  // JSON also fails when an unexpected diagnostic appears.
  if (spec && !r.diagnostics.empty()) r.text += " + " + diag_text(r.diagnostics);
  return r;
}

// Cuts the instrument JSON down to its params object:
// {"name":"T","model":"synth","params":{"cutoff":1200.0}} loses the prefix and its final closing
// brace, leaving {"cutoff":1200.0}.
std::string params_of(const std::string& members) {
  auto r = resolve_synth(members);
  const std::string prefix = R"({"name":"T","model":"synth","params":)";
  // rfind at position 0 is a prefix test; text without the prefix, such as diagnostic lines, is
  // returned whole.
  if (r.text.rfind(prefix, 0) == 0) return r.text.substr(prefix.size(), r.text.size() - prefix.size() - 1);
  return r.text;
}

// One table row: the member lines written into the instrument and the exact text they must
// produce.
struct ConvertCase {
  std::string members;
  std::string expect;
};

// Each value lands in the unit the parameter stores: 1.5kHz gives 1500 Hz, 125ms gives 0.125 s,
// 50% gives the ratio 0.5 and 1/4 gives 0.25. Bare numbers pass for count, degrees, ratio and
// scalar parameters, while cutoff 900 is refused in the next test. Of two cutoff lines, the last
// one wins.
TEST(InstrConvert, AcceptedValuesInEachUnit) {
  const std::vector<ConvertCase> cases = {
      {"cutoff 1200Hz", R"({"cutoff":1200.0})"},
      {"cutoff 1.5kHz", R"({"cutoff":1500.0})"},
      {"voices 3", R"({"voices":3.0})"},
      {"level -6dB", R"({"level":-6.0})"},
      {"attack 125ms", R"({"attack":0.125})"},
      // An eighth note at the reference tempo of 120 bpm.
      {"attack eighth", R"({"attack":0.25})"},
      {"detune 7st", R"({"detune":7.0})"},
      {"phase 90deg", R"({"phase":90.0})"},
      {"phase 45", R"({"phase":45.0})"},
      {"drive 50%", R"({"drive":0.5})"},
      {"drive 1/4", R"({"drive":0.25})"},
      // min not below max: any finite value.
      {"free 123456", R"({"free":123456.0})"},
      {"free -3", R"({"free":-3.0})"},
      {"wave square", R"({"wave":"square"})"},
      {"wave \"sine\"", R"({"wave":"sine"})"},
      {"partials [100Hz, 200Hz]", R"({"partials":[100.0,200.0]})"},
      {"weights [0.5, 1/4]", R"({"weights":[0.5,0.25]})"},
      {"partials []", R"({"partials":[]})"},
      {"cutoff 500Hz\n    cutoff 600Hz", R"({"cutoff":600.0})"},
  };
  // The member text is streamed after a failed comparison, so the failing row can be told apart.
  for (const auto& c : cases) EXPECT_EQ(params_of(c.members), c.expect) << c.members;
}

// Refusals print the value in its written unit and the bounds in the parameter's unit. Numbers in
// messages are rounded, so 13.1234567dB prints as 13.123457dB and 1/3 as 0.333333. A list reports
// only its first bad element.
TEST(InstrConvert, RefusedValues) {
  const std::vector<ConvertCase> cases = {
      {"cutoff 30000Hz",
       "T3005 parameter 'cutoff' of model 'synth' = 30000Hz is outside [20Hz, 20000Hz]"},
      {"cutoff 10Hz",
       "T3005 parameter 'cutoff' of model 'synth' = 10Hz is outside [20Hz, 20000Hz]"},
      {"level 13.1234567dB",
       "T3005 parameter 'level' of model 'synth' = 13.123457dB is outside [-60dB, 12dB]"},
      {"cutoff 900",
       "T3006 parameter 'cutoff' of model 'synth' expects a frequency (Hz, kHz), found Number "
       "(900)"},
      {"voices 2.5", "T3006 parameter 'voices' of model 'synth' expects an integer, found 2.5"},
      {"voices 1/3",
       "T3006 parameter 'voices' of model 'synth' expects an integer, found 0.333333"},
      {"voices 2Hz",
       "T3006 parameter 'voices' of model 'synth' expects an integer, found Frequency (2Hz)"},
      {"wave 3",
       "T3006 parameter 'wave' of model 'synth' expects one of its choices, found Number"},
      {"wave sqare", "S2024 'sqare' is not a choice of parameter 'wave' of model 'synth'"},
      {"partials 100Hz",
       "T3006 parameter 'partials' of model 'synth' expects a list of frequencies, found "
       "Frequency"},
      {"weights 1",
       "T3006 parameter 'weights' of model 'synth' expects a list of numbers, found Number"},
      // Only the first bad element is reported.
      {"partials [100Hz, 30000Hz, 5Hz]",
       "T3005 parameter 'partials' of model 'synth' = 30000Hz is outside [20Hz, 20000Hz]"},
      {"partials [100Hz, 200]",
       "T3006 parameter 'partials' of model 'synth' expects a frequency (Hz, kHz), found "
       "Number (200)"},
      {"weights [0.5, 2]",
       "T3005 parameter 'weights' of model 'synth' = 2 is outside [0, 1]"},
      {"drive 150%", "T3005 parameter 'drive' of model 'synth' = 1.5 is outside [0, 1]"},
      {"phase 2st",
       "T3006 parameter 'phase' of model 'synth' expects an angle (deg), found Interval (2st)"},
      {"detune 2",
       "T3006 parameter 'detune' of model 'synth' expects an interval (st, cents), found "
       "Number (2)"},
      {"level 0.5",
       "T3006 parameter 'level' of model 'synth' expects a level in dB, found Number (0.5)"},
      {"drive true",
       "T3006 parameter 'drive' of model 'synth' expects a ratio in [0, 1] or a percentage, "
       "found Bool (true)"},
      {"free C4", "T3006 parameter 'free' of model 'synth' expects a number, found Pitch (C4)"},
  };
  // The whole text is compared, because a refused instrument yields only diagnostic lines.
  for (const auto& c : cases) EXPECT_EQ(resolve_synth(c.members).text, c.expect) << c.members;
}

// The help (and fix) a refused value gets, by the first condition that holds.
TEST(InstrConvert, Suggestions) {
  struct S {
    std::string members;
    std::string suggestion;
  };
  // Literal digits are kept as written, underscores included (1_000.5Hz). When no literal digits
  // are under the span, as in 4/2, 3 + 4 or (900), the word value stands in front of the suffix,
  // giving values, valuest and valueHz.
  const std::vector<S> cases = {
      {"attack 1/8",
       "for a tempo-synced time write note_value(1/8) or a constant such as eighth; for seconds "
       "add a unit, for example 125ms"},
      {"cutoff bogus", "this name is not defined as a value"},
      {"cutoff A4", "convert the pitch with hz(p)"},
      {"cutoff 900", "add the unit: 900Hz"},
      {"cutoff 1_000.5", "add the unit: 1_000.5Hz"},
      {"attack 2", "add the unit: 2s"},
      {"attack 4/2", "add the unit: values"},
      {"level -3", "add the unit: -3dB"},
      {"detune 3 + 4", "add the unit: valuest"},
      {"cutoff (900)", "add the unit: valueHz"},
  };
  for (const auto& c : cases) {
    auto r = resolve_synth(c.members);
    // ASSERT rather than EXPECT, because the next line indexes the first diagnostic and needs
    // exactly one.
    ASSERT_EQ(r.diagnostics.size(), 1u) << c.members;
    // value_or turns a missing suggestion into a marker that no expected text uses, so an absent
    // suggestion fails visibly.
    EXPECT_EQ(r.diagnostics[0].suggestion.value_or("<none>"), c.suggestion) << c.members;
  }
  // No suggestion for a pair without a better spelling.
  EXPECT_FALSE(resolve_synth("phase 2st").diagnostics.at(0).suggestion.has_value());
  EXPECT_FALSE(resolve_synth("voices 2Hz").diagnostics.at(0).suggestion.has_value());
}

// The fix is a zero-width insertion: its span starts and ends where the diagnostic's span ends,
// and that span covers exactly the digits 900, so applying it turns cutoff 900 into cutoff 900Hz.
TEST(InstrConvert, AddTheUnitFixAppendsTheSuffixAfterTheNumber) {
  auto r = resolve_synth("cutoff 900");
  ASSERT_EQ(r.diagnostics.size(), 1u);
  const auto& d = r.diagnostics[0];
  ASSERT_TRUE(d.fix.has_value());
  EXPECT_EQ(d.fix->title, "append 'Hz'");
  EXPECT_EQ(d.fix->replacement, "Hz");
  EXPECT_EQ(d.fix->span.start, d.span.end);
  EXPECT_EQ(d.fix->span.end, d.span.end);
  EXPECT_EQ(r.source.substr(d.span.start, d.span.end - d.span.start), "900");
  // Without literal digits under the span there is nothing to append to.
  EXPECT_FALSE(resolve_synth("detune 3 + 4").diagnostics.at(0).fix.has_value());
}

// A misspelling close to a choice gets a did-you-mean and a replacing fix. A name far from every
// choice, or a value that is not a name, gets the choices in registry order and no fix.
TEST(InstrConvert, ChoiceSuggestions) {
  auto near = resolve_synth("wave sqare");
  ASSERT_EQ(near.diagnostics.size(), 1u);
  EXPECT_EQ(near.diagnostics[0].suggestion, "did you mean 'square'?");
  ASSERT_TRUE(near.diagnostics[0].fix.has_value());
  EXPECT_EQ(near.diagnostics[0].fix->title, "replace with 'square'");
  EXPECT_EQ(near.diagnostics[0].fix->replacement, "square");

  auto far = resolve_synth("wave zzzzzzzz");
  ASSERT_EQ(far.diagnostics.size(), 1u);
  EXPECT_EQ(far.diagnostics[0].suggestion, "choices: saw, square, sine, triangle");
  EXPECT_FALSE(far.diagnostics[0].fix.has_value());

  auto num = resolve_synth("wave 3");
  EXPECT_EQ(num.diagnostics.at(0).suggestion, "choices: saw, square, sine, triangle");
}

// Builds a partials member with n copies of 100Hz separated by commas: n = 3 gives partials
// [100Hz, 100Hz, 100Hz] and n = 0 gives partials [].
std::string freq_list(int n) {
  std::string s = "partials [";
  for (int i = 0; i < n; ++i) s += i == 0 ? "100Hz" : ", 100Hz";
  return s + "]";
}

// 256 elements pass with no diagnostic; a 257th makes one refusal for the list as a whole, not one
// per element.
TEST(InstrConvert, ListsHoldAtMost256Values) {
  auto ok = resolve_synth(freq_list(256));
  EXPECT_TRUE(ok.diagnostics.empty()) << ok.text;
  EXPECT_EQ(resolve_synth(freq_list(257)).text,
            "T3005 parameter 'partials' of model 'synth' accepts at most 256 values");
}

// Direct use of the conversion, as effects, settings and automation use it.
TEST(InstrConvert, CanonicalAndRangeOnTheirOwn) {
  // An empty source is enough here, because only the analysis context is needed to call the
  // conversion and the range check directly.
  InstrSession s("", shared_test_registry());
  auto& a = s.a();
  using value::Value;
  const auto n = instr::canonical(a, U::Seconds, Value::duration(tonvel_ir::time::Rational::integer(1)), {}, "x");
  EXPECT_EQ(n, 2.0);  // a whole note at 120 bpm
  // The whole note is converted through the session tempo at each call: 4 beats of 0.5 s at 120
  // bpm give 2, and after the tempo is set to 60 the same value gives 4.
  s.music().tempo = 60.0;
  EXPECT_EQ(instr::canonical(a, U::Seconds, Value::duration(tonvel_ir::time::Rational::integer(1)), {}, "x"), 4.0);
  EXPECT_EQ(instr::canonical(a, U::Count, Value::number(3.0), {}, "x"), 3.0);
  EXPECT_TRUE(a.diagnostics().empty());

  // Infinite values are refused in numeric units, and a string given to the choice unit is refused
  // as well. Each call returns an empty result and adds one diagnostic named after its last
  // argument.
  EXPECT_FALSE(instr::canonical(a, U::Scalar, Value::number(INFINITY), {}, "x"));
  EXPECT_FALSE(instr::canonical(a, U::Count, Value::number(-INFINITY), {}, "y"));
  EXPECT_FALSE(instr::canonical(a, U::Choice, Value::str("saw"), {}, "z"));
  EXPECT_EQ(diag_text(a.diagnostics()),
            "T3005 x is not a finite number\nT3005 y is not a finite number\n"
            "T3006 z expects one of its named choices, found String (saw)");

  (void)a.take_diagnostics();
  // take_diagnostics empties the list, so only check_range's messages are compared below.
  // check_range returns true exactly when it reports a value out of bounds: min equal to max (1,
  // 1) or above it (2, 1) turns the check off, 20 in [20, 30] is inside because the bounds are
  // inclusive, and -0.0000004 is below 0 even though the message rounds it to -0deg.
  EXPECT_FALSE(instr::check_range(a, "p", U::Scalar, {}, 5.0, 1.0, 1.0));
  EXPECT_FALSE(instr::check_range(a, "p", U::Scalar, {}, 5.0, 2.0, 1.0));
  EXPECT_FALSE(instr::check_range(a, "p", U::Hertz, {}, 20.0, 20.0, 30.0));
  EXPECT_TRUE(instr::check_range(a, "p", U::Degrees, {}, -0.0000004, 0.0, 360.0));
  EXPECT_EQ(diag_text(a.diagnostics()), "T3005 p = -0deg is outside [0deg, 360deg]");
}

}  // namespace
}  // namespace tonvel_semantics::testing
