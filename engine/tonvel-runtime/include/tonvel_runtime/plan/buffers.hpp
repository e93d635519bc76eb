#pragma once
// Which buffer each node of a mixing graph writes. Buffers are reused by
// liveness through a last-in first-out free stack, so a graph needs only as
// many as are alive at once.

#include <cstdint>
#include <vector>

#include "tonvel_ir/graph/dsp_graph.hpp"

namespace tonvel_runtime::plan {

struct BufferAssignment {
  // By graph node id.
  std::vector<std::uint32_t> buffer_of;
  std::uint32_t count = 0;
};

// Walks the nodes in processing order. The output node shares the buffer of
// its first source; every other node takes the top of the free stack or a
// new buffer, then frees the buffers of inputs it consumed last, unless
// they are `kept` (by node id; may be empty) or feed the output.
BufferAssignment assign_buffers(const tonvel_ir::graph::DspGraph& graph,
                                const std::vector<bool>& kept);

}  // namespace tonvel_runtime::plan
