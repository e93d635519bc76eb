/*
 * Tests for doc_run_result, which combines a code tag, the program text and an optional compile
 * result into ok, a summary line, as_documented, playable and the passed-through diagnostics. They
 * also test the two status-line formatters, whose number output must not depend on the C locale.
 */
#include "tonvel_ui/core/manual/doc_run_result.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace tonvel_ui::core {
namespace {

using tonvel_bridge::CompileResult;
using tonvel_bridge::DiagnosticSeverity;
using Kind = DocCodeTag::Kind;

// Builds a diagnostic with only a code and a severity set, which is all the result logic reads in
// these cases.
tonvel_bridge::TonvelDiagnostic diagnostic(std::string code, DiagnosticSeverity severity) {
  tonvel_bridge::TonvelDiagnostic d;
  d.code = std::move(code);
  d.severity = severity;
  return d;
}

// A result holding one Error diagnostic with the given code, so expected-error cases can match or
// miss it.
CompileResult failed(std::string code) {
  CompileResult r;
  r.diagnostics = {diagnostic(std::move(code), DiagnosticSeverity::Error)};
  return r;
}

// Gives 4 notes (3+1) in 2 tracks. 2.005 is stored slightly below itself in binary, so it prints
// as "2.00 s". 1250 µs is 1.25 ms, which prints as "1.2 ms". The warning shows that warnings do
// not stop a program from playing.
CompileResult with_timeline() {
  CompileResult r;
  r.ok = true;
  r.timeline.emplace();
  r.timeline->duration_sec = 2.005;
  r.timeline->tracks.resize(2);
  r.timeline->tracks[0].notes.resize(3);
  r.timeline->tracks[1].notes.resize(1);
  r.stats.total_us = 1250;
  r.diagnostics = {diagnostic("W1", DiagnosticSeverity::Warning)};
  return r;
}

// Compiles successfully but produces no timeline, which is how a source made only of definitions
// looks.
CompileResult definitions_only() {
  CompileResult r;
  r.ok = true;
  return r;
}

TEST(DocRunResult, Table) {
  struct Case {
    Kind kind;
    std::string value;
    std::string program;
    std::optional<CompileResult> compiled;
    bool ok;
    std::string summary;
    bool as_documented;
    bool playable;
  };
  const std::string line = "Compiles: 4 note(s), 2 track(s), 2.00 s \xE2\x80\x94 compiled in 1.2 ms.";
  // Outcomes shown here: no result means the compiler did not answer. A module is as documented
  // whether or not it compiles. An expected error is as documented only when a diagnostic code
  // matches the tag's value. A definitions-only result counts as success only when the program
  // text does not contain "composition". Even the identifier composition_x fails, as does a
  // wrapped fragment without a timeline.
  const Case cases[] = {
      {Kind::program, "", "x", std::nullopt, false, "The compiler did not answer.", false, false},
      {Kind::module, "a.b", "x", definitions_only(), true, "Module compiles. Import it from a composition.", true,
       false},
      {Kind::module, "a.b", "x", failed("S1"), false, "Does not compile.", true, false},
      {Kind::expected_error, "S2", "x", with_timeline(), false, "Expected error S2.", false, false},
      {Kind::expected_error, "S2", "x", failed("S2"), false, "Fails with S2, as documented.", true, false},
      {Kind::expected_error, "S2", "x", failed("S3"), false, "Expected error S2.", false, false},
      {Kind::program, "", "x", with_timeline(), true, line, true, true},
      {Kind::expected_warning, "W9", "x", with_timeline(), true, line, true, true},
      {Kind::program, "", "x", failed("S1"), false, "Does not compile.", false, false},
      {Kind::program, "", "let composition_x = 1", definitions_only(), false, "Does not compile.", false, false},
      {Kind::track_fragment, "", "composition \"Fragment\" {}", definitions_only(), false, "Does not compile.", false,
       false},
      {Kind::program, "", "let a = 1\n", definitions_only(), true,
       "Definitions compile. Use them from a composition to hear them.", true, false},
  };
  for (const Case& c : cases) {
    const DocRunResult r = doc_run_result(DocCodeTag{c.kind, c.value}, c.program, c.compiled);
    EXPECT_EQ(r.ok, c.ok) << c.summary;
    EXPECT_EQ(r.summary, c.summary);
    EXPECT_EQ(r.as_documented, c.as_documented) << c.summary;
    EXPECT_EQ(r.playable, c.playable) << c.summary;
    // Diagnostics are copied through unchanged, and are empty when there is no compile result.
    EXPECT_EQ(r.diagnostics, c.compiled ? c.compiled->diagnostics : std::vector<tonvel_bridge::TonvelDiagnostic>{});
  }
}

TEST(DocRunResult, LinesIgnoreTheLocale) {
  // The current locale is saved so that it can be restored at the end.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // German formatting would print decimal commas. If this locale is not installed, setlocale
  // returns null and the check runs in the default locale instead.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  // 2.25 prints as "2.2", -0.96 as "-1.0" and -14.04 as "-14.0", each with a dot.
  EXPECT_EQ(doc_render_line(2.25, -0.96, -14.04), "2.2 s \xC2\xB7 peak -1.0 dBFS \xC2\xB7 -14.0 LUFS");
  EXPECT_EQ(doc_compile_line(with_timeline()), "Compiles: 4 note(s), 2 track(s), 2.00 s \xE2\x80\x94 compiled in 1.2 ms.");
  // The saved locale is restored so later tests are not affected, but only when both expectations
  // above return normally.
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace tonvel_ui::core
