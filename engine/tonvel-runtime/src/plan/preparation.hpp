#pragma once
// The working state of one preparation: the inputs, the program being built,
// and what the later steps need from the earlier ones. Each step returns
// nothing or the error text that ends the preparation.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tonvel_runtime/plan/prepared_program.hpp"

namespace tonvel_runtime::plan {

using Step = std::expected<void, std::string>;

struct PreparedProgram::Preparation {
  const tonvel_ir::music::Program& program;
  const tonvel_ir::graph::DspGraph& graph;
  std::uint32_t rate;
  AssetProvider& assets;
  const PrepareOptions& options;
  Factory& factory;
  PreparedProgram& out;

  // Engine descriptors of instrument nodes, by node index.
  std::vector<std::optional<tonvel_ir::registry::EngineDesc>> engine_descs;
  // The effect nodes' descriptions with their strips, in processing order.
  std::vector<std::pair<StripId, EffectInfo>> effect_infos;
  // Bytes of decoded clip audio (channels × frames × 4 per clip).
  std::uint64_t clip_bytes = 0;

  // Steps of the preparation, in order.
  [[nodiscard]] Step check_inputs(std::size_t max_block);
  void build_strips();
  [[nodiscard]] Step build_nodes(const std::vector<std::uint32_t>& buffer_of);
  void sort_events();
  [[nodiscard]] Step build_all_lanes();
  void find_stems(std::optional<std::uint32_t> master_sum,
                  const std::vector<std::uint32_t>& buffer_of);
  void finish(std::uint32_t buffer_count);

  // Node builders.
  [[nodiscard]] Step build_instrument(std::uint32_t node, std::uint32_t track);
  [[nodiscard]] Step build_clips(std::uint32_t node, std::uint32_t track);
  [[nodiscard]] Step build_effect(std::uint32_t node, const tonvel_ir::graph::DspNode& graph_node,
                                  const tonvel_ir::graph::NodeKind::Effect& effect);
  [[nodiscard]] Step build_fader(std::uint32_t node, const tonvel_ir::graph::Strip& strip);

  // Notes of an instrument track as events for its node.
  [[nodiscard]] Step schedule_notes(const tonvel_ir::music::Track& track, std::uint32_t node);
  // The clips of an audio track at the engine's rate.
  [[nodiscard]] std::expected<std::vector<ClipExec>, std::string> prepare_clips(const tonvel_ir::music::Track& track);
  // The lanes of one strip's automation.
  [[nodiscard]] Step build_lanes(StripId strip, const std::vector<tonvel_ir::music::AutomationLane>& automation,
                                 const std::optional<std::string>& model);

  // Lookups.
  const tonvel_ir::music::Track* track_by_id(std::uint32_t id) const;
  std::optional<std::uint32_t> strip_index(StripId strip) const;
};

}  // namespace tonvel_runtime::plan
