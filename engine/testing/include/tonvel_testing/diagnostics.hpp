#pragma once
// Diagnostics as tests compare them: "CODE message" lines, space-separated
// codes, and a GoogleTest matcher on code and message.
//
//   EXPECT_EQ(diagnostic_lines(out.diagnostics), (Lines{"S4001 unknown name `x`"}));
//   EXPECT_THAT(out.diagnostics, Contains(IsDiagnostic("S4001")));

#include <gmock/gmock.h>

#include <iosfwd>
#include <string>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"

namespace tonvel_testing {

using tonvel_ir::diag::Diagnostic;

// Which diagnostics a list keeps.
enum class Only : unsigned char { All, Errors };

// "CODE message".
std::string code_and_message(const Diagnostic& d);

// "CODE message" of each diagnostic, in order.
std::vector<std::string> diagnostic_lines(const std::vector<Diagnostic>& list, Only only = Only::All);

// The codes in order, separated by spaces: "P1002 P1005".
std::string diagnostic_codes(const std::vector<Diagnostic>& list);

// A diagnostic of that code (and message, when given).
::testing::Matcher<const Diagnostic&> IsDiagnostic(std::string code);
::testing::Matcher<const Diagnostic&> IsDiagnostic(std::string code, std::string message);

}  // namespace tonvel_testing

namespace tonvel_ir::diag {
// How GoogleTest prints a diagnostic in a failure: "CODE message @start-end".
void PrintTo(const Diagnostic& d, std::ostream* out);
}  // namespace tonvel_ir::diag
