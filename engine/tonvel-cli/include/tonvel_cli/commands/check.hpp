#pragma once
// check <file>: compiles the file and says whether it is clean, with a short
// summary of the piece (or the summary object of the JSON report).

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome cmd_check(const Args& args);

}  // namespace tonvel_cli
