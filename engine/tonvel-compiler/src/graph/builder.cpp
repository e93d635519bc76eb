/*
 * Provides the small steps graph assembly is made of: adding a node with its latency, adding an
 * edge, and chaining a strip's insert effects. Node ids are positions in the node list, and effect
 * latency comes from the registry at the graph's sample rate.
 */
#include "tonvel_compiler/graph/builder.hpp"

#include <limits>
#include <variant>

namespace tonvel_compiler::graph {

using tonvel_ir::graph::DspNode;
using tonvel_ir::graph::NodeKind;

std::uint32_t effect_latency(const tonvel_ir::registry::Registry& registry, std::string_view kind,
                             std::uint32_t sample_rate) {
  // Effect kinds the registry does not know add no latency.
  const auto* desc = registry.effect(kind);
  if (desc == nullptr) return 0;
  // The same rounding the effects use for their own delay lines, so the
  // graph compensates exactly the delay the effect adds.
  std::uint64_t samples = desc->latency.samples_at(static_cast<double>(sample_rate));
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  // Clamped so a latency beyond the 32-bit range reports that maximum instead of wrapping.
  return static_cast<std::uint32_t>(samples > kMax ? kMax : samples);
}

std::uint32_t Builder::add(NodeKind kind, std::uint32_t latency) {
  // Instrument and audio-clip nodes are the sources and are the only kinds given 0 instead of 2 in
  // the third field.
  const bool source = std::holds_alternative<NodeKind::Instrument>(kind.value) ||
                      std::holds_alternative<NodeKind::AudioClips>(kind.value);
  nodes.push_back(DspNode{static_cast<std::uint32_t>(nodes.size()), std::move(kind),
                          static_cast<std::uint8_t>(source ? 0 : 2), 2, latency, 0});
  return nodes.back().id;
}

// Nothing here checks ids or rejects duplicate edges.
void Builder::connect(std::uint32_t from, std::uint32_t to) { edges.push_back({from, to}); }

std::uint32_t Builder::inserts(std::uint32_t from, const tonvel_ir::graph::Strip& strip,
                               const std::vector<tonvel_ir::music::EffectSpec>& effects,
                               const tonvel_ir::registry::Registry& registry,
                               std::uint32_t sample_rate) {
  // Each effect's node records its position in the chain; for effects [eq, comp] from node 5 the
  // edges are 5→eq and eq→comp, and comp's id is returned.
  std::uint32_t last = from;
  for (std::size_t i = 0; i < effects.size(); ++i) {
    const auto& spec = effects[i];
    std::uint32_t node =
        add(NodeKind{NodeKind::Effect{strip, static_cast<std::uint32_t>(i), spec}},
            effect_latency(registry, spec.kind, sample_rate));
    connect(last, node);
    last = node;
  }
  return last;
}

}  // namespace tonvel_compiler::graph
