#include "latency.hpp"

#include <algorithm>
#include <limits>
#include <variant>

namespace tonvel_compiler::graph {

using tonvel_ir::graph::NodeKind;

namespace {

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  std::uint32_t sum = a + b;
  return sum < a ? std::numeric_limits<std::uint32_t>::max() : sum;
}

}  // namespace

void align_latency(Builder& builder, const std::vector<std::uint32_t>& order) {
  const std::size_t original_nodes = builder.nodes.size();
  // Incoming edges of every node, in edge order. Only the node being visited
  // rewrites its own inputs, so the lists stay right for the nodes after it.
  std::vector<std::vector<std::size_t>> inputs(original_nodes);
  for (std::size_t e = 0; e < builder.edges.size(); ++e) {
    inputs[builder.edges[e].to].push_back(e);
  }
  // Accumulated latency per node id; delay nodes are appended as they come.
  std::vector<std::uint32_t> accumulated(original_nodes, 0);

  for (std::uint32_t id : order) {
    std::uint32_t latest = 0;
    for (std::size_t e : inputs[id]) {
      latest = std::max(latest, accumulated[builder.edges[e].from]);
    }
    if (std::holds_alternative<NodeKind::Sum>(builder.nodes[id].kind.value)) {
      for (std::size_t e : inputs[id]) {
        const std::uint32_t arrives = accumulated[builder.edges[e].from];
        if (arrives >= latest) continue;
        const std::uint32_t samples = latest - arrives;
        std::uint32_t delay = builder.add(NodeKind{NodeKind::LatencyDelay{samples}}, samples);
        builder.edges[e].to = delay;
        builder.connect(delay, id);
        accumulated.push_back(latest);
      }
    }
    accumulated[id] = saturating_add(latest, builder.nodes[id].latency);
  }

  for (auto& node : builder.nodes) node.total_latency = accumulated[node.id];
}

}  // namespace tonvel_compiler::graph
