/*
 * Renders diagnostics for test assertions in several forms: "code message" lines, optionally only
 * the errors; one space-separated list of codes; gtest matchers on the code alone or on code and
 * message; and printed values in failure output.
 */
#include "tonvel_testing/diagnostics.hpp"

#include <ostream>

namespace tonvel_testing {

std::string code_and_message(const Diagnostic& d) { return d.code + " " + d.message; }

std::vector<std::string> diagnostic_lines(const std::vector<Diagnostic>& list, Only only) {
  std::vector<std::string> lines;
  for (const Diagnostic& d : list) {
    if (only == Only::All || d.is_error()) lines.push_back(code_and_message(d));
  }
  return lines;
}

std::string diagnostic_codes(const std::vector<Diagnostic>& list) {
  std::string codes;
  for (const Diagnostic& d : list) {
    // The separator is added only between codes, so an empty list gives an empty string.
    if (!codes.empty()) codes += ' ';
    codes += d.code;
  }
  return codes;
}

::testing::Matcher<const Diagnostic&> IsDiagnostic(std::string code) {
  return ::testing::Field("code", &Diagnostic::code, std::move(code));
}

::testing::Matcher<const Diagnostic&> IsDiagnostic(std::string code, std::string message) {
  return ::testing::AllOf(::testing::Field("code", &Diagnostic::code, std::move(code)),
                          ::testing::Field("message", &Diagnostic::message, std::move(message)));
}

}  // namespace tonvel_testing

namespace tonvel_ir::diag {

// Defined in the diagnostic's namespace so gtest finds it by argument-dependent lookup, and
// failure output then shows the span as well.
void PrintTo(const Diagnostic& d, std::ostream* out) {
  *out << d.code << ' ' << d.message << " @" << d.span.start << '-' << d.span.end;
}

}  // namespace tonvel_ir::diag
