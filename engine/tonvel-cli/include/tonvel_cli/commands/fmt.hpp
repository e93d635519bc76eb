#pragma once
// fmt <file>...: rewrites sources in the formatter's canonical layout, or with
// --check only lists those that would change, or with --stdout prints them.

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome cmd_fmt(const Args& args);

}  // namespace tonvel_cli
