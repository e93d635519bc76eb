#pragma once
// The growing mixing graph: nodes numbered in creation order and the edges
// between them, with the helpers the graph builder assembles strips from.

#include <cstdint>
#include <string_view>
#include <vector>

#include "tonvel_ir/graph/dsp_graph.hpp"
#include "tonvel_ir/music/strip.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_compiler::graph {

// The fixed delay in samples of the effect `kind` at `sample_rate`, from its
// registry descriptor: floor(seconds × rate + 0.5) + samples, saturated to 32
// bits. 0 for a kind the registry does not know.
std::uint32_t effect_latency(const tonvel_ir::registry::Registry& registry, std::string_view kind,
                             std::uint32_t sample_rate);

class Builder {
 public:
  // Appends a node with the next id (the current node count) and returns
  // that id. Sources get 0 input and 2 output channels, every other node 2
  // and 2.
  std::uint32_t add(tonvel_ir::graph::NodeKind kind, std::uint32_t latency = 0);

  void connect(std::uint32_t from, std::uint32_t to);

  // One effect node per insert effect of `strip` (bypassed ones too: bypass
  // is applied while the graph runs), chained from the node `from`. Returns
  // the id of the chain's last node, or `from` when there are no effects.
  std::uint32_t inserts(std::uint32_t from, const tonvel_ir::graph::Strip& strip,
                        const std::vector<tonvel_ir::music::EffectSpec>& effects,
                        const tonvel_ir::registry::Registry& registry, std::uint32_t sample_rate);

  std::vector<tonvel_ir::graph::DspNode> nodes;
  std::vector<tonvel_ir::graph::Edge> edges;
};

}  // namespace tonvel_compiler::graph
