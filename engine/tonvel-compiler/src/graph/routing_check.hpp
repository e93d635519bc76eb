#pragma once
// The checks of a program's routing that come before any node is made.

#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_ir/music/program.hpp"

namespace tonvel_compiler::graph {

// G5010, one per track and then one per bus whose sends or output name a bus
// index the program does not have. Empty when all routing names real buses.
std::vector<tonvel_ir::diag::Diagnostic> missing_bus_errors(
    const tonvel_ir::music::Program& program);

// G5001 for the first loop of bus routing, or an empty list. Needs valid bus
// indices (missing_bus_errors found nothing).
std::vector<tonvel_ir::diag::Diagnostic> bus_loop_errors(const tonvel_ir::music::Program& program);

}  // namespace tonvel_compiler::graph
