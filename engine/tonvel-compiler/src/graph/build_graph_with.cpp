/*
 * Turns a checked program into a validated mixing graph. Routing is checked first, and a missing
 * bus or a bus loop returns diagnostics with no graph. Assembly then adds nodes through Builder in
 * a fixed order: master sum, used bus sums, each included track's source with its inserts, fader
 * and routing, each used bus's chain, then the master chain, an optional limiter and the output.
 * Latency alignment appends delay nodes after a first topological order, so the order is computed
 * again before the graph is filled in and validated.
 */
#include "tonvel_compiler/graph/build_graph_with.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <optional>
#include <variant>

#include "latency.hpp"
#include "routing_check.hpp"
#include "strips.hpp"
#include "tonvel_compiler/graph/builder.hpp"

namespace tonvel_compiler::graph {

using tonvel_ir::diag::Diagnostic;
using tonvel_ir::graph::DspGraph;
using tonvel_ir::graph::NodeKind;
using tonvel_ir::graph::Strip;
using tonvel_ir::music::Output;

namespace {

// The master sum is the first node create_nodes adds, so its id is 0; routing and the master
// insert chain rely on that.
constexpr std::uint32_t kMasterSum = 0;

// Faults of the builder itself carry no position in the source.
std::unexpected<std::vector<Diagnostic>> internal_error(std::string message) {
  return std::unexpected(
      std::vector<Diagnostic>{Diagnostic::error("G5099", tonvel_ir::diag::Span{}, std::move(message))});
}

// A cycle becomes a G5099 error listing the node ids the topological sort reported.
[[nodiscard]] std::expected<std::vector<std::uint32_t>, std::vector<Diagnostic>> order_of(const Builder& b) {
  auto order = DspGraph::topological_order(b.nodes, b.edges);
  if (!order) {
    return internal_error(fmt::format("internal error: the mixing graph has a cycle through nodes [{}]",
                                      fmt::join(order.error(), ", ")));
  }
  return std::move(*order);
}

// The inputs of one build plus the bus sums made so far; `b` is the caller's builder, whose nodes
// and edges the caller reads once create_nodes returns.
struct Assembly {
  Builder& b;
  const tonvel_ir::music::Program& program;
  const tonvel_ir::registry::Registry& registry;
  std::uint32_t sample_rate;
  StripChoice choice;
  // The sum node of each used bus, by bus index.
  std::vector<std::optional<std::uint32_t>> bus_sum;

  // Sends to used buses, then the output, of a strip whose insert chain ends
  // at `chain_end` and whose fader is `fader`.
  template <typename StripRecord>
  void route(const StripRecord& record, const Strip& strip, std::uint32_t chain_end,
             std::uint32_t fader) {
    for (const auto& send : record.sends) {
      // Sends to a bus that got no sum node, because it is unused or muted, are dropped.
      if (send.bus >= bus_sum.size() || !bus_sum[send.bus]) continue;
      std::uint32_t node =
          b.add(NodeKind{NodeKind::Send{strip, send.bus, send.gain_db, send.pre_fader}});
      // A pre-fader send taps the end of the insert chain, a post-fader one the fader.
      b.connect(send.pre_fader ? chain_end : fader, node);
      b.connect(node, *bus_sum[send.bus]);
    }
    if (const auto* to = std::get_if<Output::ToBus>(&record.output.value)) {
      // An output to a bus with no sum node leaves the fader with no outgoing edge; any output
      // that is not to a bus goes to the master sum.
      if (to->bus < bus_sum.size() && bus_sum[to->bus]) b.connect(fader, *bus_sum[to->bus]);
    } else {
      b.connect(fader, kMasterSum);
    }
  }

  // The insert chain from `from`, the strip's fader after it, and its routing.
  template <typename StripRecord>
  void strip_chain(const StripRecord& record, const Strip& strip, std::uint32_t from) {
    // With no effects, inserts returns `from` itself, so the fader connects straight to the source
    // or sum.
    std::uint32_t chain_end = b.inserts(from, strip, record.effects, registry, sample_rate);
    std::uint32_t fader = b.add(NodeKind{NodeKind::Fader{strip}});
    b.connect(chain_end, fader);
    route(record, strip, chain_end, fader);
  }

  // Creates every node and edge; returns the id of the output node.
  std::uint32_t create_nodes() {
    b.add(NodeKind{NodeKind::Sum{Strip::master()}});
    // Every bus sum must exist before any track is routed, since route looks up sums of buses that
    // may come later in the list.
    bus_sum.assign(program.buses.size(), std::nullopt);
    for (std::size_t i = 0; i < program.buses.size(); ++i) {
      if (choice.buses[i]) {
        bus_sum[i] = b.add(NodeKind{NodeKind::Sum{Strip::bus(program.buses[i].id)}});
      }
    }
    for (std::size_t i = 0; i < program.tracks.size(); ++i) {
      if (!choice.tracks[i]) continue;
      const auto& track = program.tracks[i];
      // Instrument tracks get an instrument source; every other track kind gets an audio-clip
      // source.
      std::uint32_t source =
          track.kind == tonvel_ir::music::TrackKind::Instrument
              ? b.add(NodeKind{NodeKind::Instrument{track.id}})
              : b.add(NodeKind{NodeKind::AudioClips{track.id}});
      strip_chain(track, Strip::track(track.id), source);
    }
    for (std::size_t i = 0; i < program.buses.size(); ++i) {
      // A bus chain starts at the bus's own sum, so everything sent or routed to the bus passes
      // through its inserts and fader.
      if (bus_sum[i]) strip_chain(program.buses[i], Strip::bus(program.buses[i].id), *bus_sum[i]);
    }

    const auto& master = program.master;
    // Master inserts start at node 0, the sum that every fader not routed to a bus feeds.
    std::uint32_t chain_end =
        b.inserts(kMasterSum, Strip::master(), master.effects, registry, sample_rate);
    std::uint32_t last = b.add(NodeKind{NodeKind::Fader{Strip::master()}});
    b.connect(chain_end, last);
    // The limiter comes after the master fader, and its latency is the registry's "limiter" effect
    // latency.
    if (master.peak_limit_db) {
      std::uint32_t limiter = b.add(NodeKind{NodeKind::Limiter{*master.peak_limit_db}},
                                    effect_latency(registry, "limiter", sample_rate));
      b.connect(last, limiter);
      last = limiter;
    }
    // The output node is added last and is what create_nodes returns.
    std::uint32_t output = b.add(NodeKind{NodeKind::Output{}});
    b.connect(last, output);
    return output;
  }
};

}  // namespace

GraphResult build_graph_with(const tonvel_ir::music::Program& program, std::uint32_t sample_rate,
                             const tonvel_ir::registry::Registry& registry, bool apply_mute_solo) {
  // Both checks must pass first: choose_strips indexes buses without range checks, and
  // bus_loop_errors itself needs valid indices.
  if (auto errors = missing_bus_errors(program); !errors.empty()) {
    return std::unexpected(std::move(errors));
  }
  if (auto errors = bus_loop_errors(program); !errors.empty()) {
    return std::unexpected(std::move(errors));
  }

  Builder builder;
  Assembly assembly{builder, program, registry, sample_rate,
                    choose_strips(program, apply_mute_solo), {}};
  const std::uint32_t output = assembly.create_nodes();

  // The first order lets align_latency visit each node after all of its inputs.
  auto first_order = order_of(builder);
  if (!first_order) return std::unexpected(std::move(first_order.error()));
  align_latency(builder, *first_order);
  // Ordering again is needed because alignment appended delay nodes and rerouted edges that the
  // first order does not cover.
  auto order = order_of(builder);
  if (!order) return std::unexpected(std::move(order.error()));

  DspGraph graph;
  graph.sample_rate = sample_rate;
  graph.nodes = std::move(builder.nodes);
  graph.edges = std::move(builder.edges);
  graph.order = std::move(*order);
  graph.output = output;
  // The output's total latency, set by align_latency, is the delay of the whole graph.
  graph.total_latency = graph.nodes[output].total_latency;
  // A validation failure means the builder produced a bad graph, so it is reported as an internal
  // G5099 error.
  if (auto valid = graph.validate(); !valid) {
    return internal_error(
        fmt::format("internal error: the mixing graph is invalid: {}", valid.error()));
  }
  return graph;
}

}  // namespace tonvel_compiler::graph
