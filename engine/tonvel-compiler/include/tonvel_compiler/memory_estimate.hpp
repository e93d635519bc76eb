#pragma once

#include <cstdint>

#include "tonvel_ir/music/program.hpp"

namespace tonvel_compiler {

// Bytes of working set of a compile: the records of the program (none
// without one) plus a fixed charge per graph node for its buffers and state.
std::uint64_t estimated_memory_bytes(const tonvel_ir::music::Program* program,
                                     std::uint32_t graph_nodes);

}  // namespace tonvel_compiler
