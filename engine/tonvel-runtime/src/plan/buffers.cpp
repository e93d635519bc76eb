/*
 * Gives each graph node a buffer number and reuses buffers whose readers have all run. Nodes are
 * taken in graph.order. Once a node's last consumer has run, its buffer goes onto a free stack,
 * unless the node is kept or feeds an output. Output nodes take the buffer of their first incoming
 * edge instead of a new one. count ends as the number of distinct buffers handed out.
 */
#include "tonvel_runtime/plan/buffers.hpp"

#include <variant>

namespace tonvel_runtime::plan {

using tonvel_ir::graph::NodeKind;

namespace {

bool is_output(const tonvel_ir::graph::DspNode& node) {
  return std::holds_alternative<NodeKind::Output>(node.kind.value);
}

}  // namespace

BufferAssignment assign_buffers(const tonvel_ir::graph::DspGraph& graph,
                                const std::vector<bool>& kept) {
  const std::size_t n = graph.nodes.size();
  // consumers counts outgoing edges per node, so a duplicated edge must be consumed twice before
  // release.
  std::vector<std::uint32_t> consumers(n, 0);
  std::vector<bool> feeds_output(n, false);
  for (const auto& e : graph.edges) {
    ++consumers[e.from];
    if (is_output(graph.nodes[e.to])) feeds_output[e.from] = true;
  }
  auto is_kept = [&](std::uint32_t id) { return id < kept.size() && kept[id]; };

  BufferAssignment a;
  a.buffer_of.assign(n, 0);
  std::vector<std::uint32_t> free_stack;
  for (std::uint32_t id : graph.order) {
    if (is_output(graph.nodes[id])) {
      for (const auto& e : graph.edges) {
        if (e.to == id) {
          // The source's buffer must already be assigned, which holds when the source comes
          // earlier in graph.order.
          a.buffer_of[id] = a.buffer_of[e.from];
          break;
        }
      }
      continue;
    }
    if (free_stack.empty()) {
      a.buffer_of[id] = a.count++;
    } else {
      a.buffer_of[id] = free_stack.back();
      free_stack.pop_back();
    }
    for (const auto& e : graph.edges) {
      if (e.to != id) continue;
      if (--consumers[e.from] == 0 && !is_kept(e.from) && !feeds_output[e.from]) {
        free_stack.push_back(a.buffer_of[e.from]);
      }
    }
    // A node that no edge reads from releases its buffer at once, so the next node may write into
    // it.
    if (consumers[id] == 0) free_stack.push_back(a.buffer_of[id]);
  }
  return a;
}

}  // namespace tonvel_runtime::plan
