#pragma once
// inspect <file>: describes the compiled piece (tempo, tracks, totals, mixing
// graph) as a table, or as one JSON document with --json.

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome cmd_inspect(const Args& args);

}  // namespace tonvel_cli
