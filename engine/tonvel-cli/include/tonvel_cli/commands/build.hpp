#pragma once
// build <file>: compiles the file and writes one of its artefacts as JSON
// (--emit ast, ir, graph, timeline or score; ir by default).

#include "tonvel_cli/args.hpp"
#include "tonvel_cli/failure.hpp"

namespace tonvel_cli {

[[nodiscard]] Outcome cmd_build(const Args& args);

}  // namespace tonvel_cli
