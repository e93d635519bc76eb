#pragma once
// The "// expect:" lines of a test file and what each one checks.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_cli {

// Each expectation line's text after "// expect:", trimmed, in file order.
std::vector<std::string> expectation_lines(std::string_view source);

// What a compile gave: the codes of its errors in diagnostic order, and the
// program when there was no error and the file holds a composition.
struct Compiled {
  std::vector<std::string> error_codes;
  const tonvel_ir::music::Program* program = nullptr;
};

// The failure message of one expectation, nothing when it holds.
[[nodiscard]] std::optional<std::string> check_expectation(std::string_view expectation, const Compiled& compiled);

// Every failure of a file: "unexpected errors: ..." first when no
// expectation is about errors and there are some, then each failing
// expectation's message.
std::vector<std::string> file_failures(std::string_view source, const Compiled& compiled);

}  // namespace tonvel_cli
