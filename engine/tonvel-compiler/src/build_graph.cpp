/*
 * Builds the mixing graph for a program with the shared registry, always leaving mute and solo
 * unapplied.
 */
#include "tonvel_compiler/build_graph.hpp"

#include "tonvel_compiler/registry.hpp"

namespace tonvel_compiler {

graph::GraphResult build_graph(const tonvel_ir::music::Program& program, std::uint32_t sample_rate) {
  return graph::build_graph_with(program, sample_rate, registry(), false);
}

}  // namespace tonvel_compiler
