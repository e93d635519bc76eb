#pragma once
// Latency compensation of the mixing graph.

#include <cstdint>
#include <vector>

#include "tonvel_compiler/graph/builder.hpp"

namespace tonvel_compiler::graph {

// Walks the nodes in `order` (a topological order of the builder's graph)
// accumulating latency from the sources. Every input of a sum that arrives
// earlier than the latest one is redirected through a new latency_delay node
// that makes up the difference (the edge into the sum now ends at the delay,
// and an edge from the delay to the sum is appended). Then sets each node's
// total_latency. Sums saturate at the 32-bit limit.
void align_latency(Builder& builder, const std::vector<std::uint32_t>& order);

}  // namespace tonvel_compiler::graph
