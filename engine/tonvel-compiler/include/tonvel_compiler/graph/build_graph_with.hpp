#pragma once
// The mixing-graph builder: turns a compiled program into the graph of
// processing nodes the audio runtime runs (track sources, insert effects,
// faders, sends, bus and master sums, latency-compensation delays, the
// master limiter and the output), ordered and with every node's latency.

#include <cstdint>
#include <expected>
#include <vector>

#include "tonvel_ir/diag/diagnostic.hpp"
#include "tonvel_ir/graph/dsp_graph.hpp"
#include "tonvel_ir/music/program.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_compiler::graph {

using GraphResult =
    std::expected<tonvel_ir::graph::DspGraph, std::vector<tonvel_ir::diag::Diagnostic>>;

// The graph of `program` at `sample_rate` (effect latencies come from
// `registry`), or the errors that prevent it: G5010 for routing to a bus that
// does not exist (every such track and bus), G5001 for the first loop of bus
// routing, G5099 when the finished graph is unsound (a fault of the builder).
// With `apply_mute_solo`, only audible strips get nodes: unmuted tracks (only
// soloed ones when any track is soloed) and unmuted buses they reach.
// A pure function: nothing is kept between calls.
[[nodiscard]] GraphResult build_graph_with(const tonvel_ir::music::Program& program, std::uint32_t sample_rate,
                                           const tonvel_ir::registry::Registry& registry, bool apply_mute_solo);

}  // namespace tonvel_compiler::graph
