#pragma once
// The mixing graph of a program with the shared registry, every strip
// included: what graph export and rendering use.

#include <cstdint>

#include "tonvel_compiler/graph/build_graph_with.hpp"

namespace tonvel_compiler {

graph::GraphResult build_graph(const tonvel_ir::music::Program& program, std::uint32_t sample_rate);

}  // namespace tonvel_compiler
