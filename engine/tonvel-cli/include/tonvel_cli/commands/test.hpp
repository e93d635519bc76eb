#pragma once
// test [paths...]: compiles every .tonvel file found and checks the
// "// expect:" lines written in it; one verdict per file and a summary.

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome cmd_test(const Args& args);

}  // namespace tonvel_cli
