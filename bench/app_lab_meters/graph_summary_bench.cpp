// The graph tool reading the "graph" export of a large composition: 2,003
// nodes (200 tracks, each an instrument, five effects with five parameters,
// a send and a fader; the buses, delays and master), with their edges and
// processing order, named after a timeline of 200 tracks and 10 buses. The
// budget is 10 ms, off the main thread.

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <string>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_ui/core/wavelab/graph_summary.hpp"

namespace {

// Builds one synthetic graph export as a JSON string, with a matching timeline, and times how long
// `GraphSummary::parse` takes to read it. `graph_bench_input` assembles the nodes, edges and order
// lists as separate strings through two capturing lambdas, then joins them into one document. The
// input is made once and shared by every run, so only the parse is timed.
constexpr int kGraphTracks = 200;
constexpr int kGraphBuses = 10;

// `nodes` is the count of node ids handed out, kept for the benchmark's counter.
struct GraphBenchInput {
  std::string json;
  tonvel_bridge::Timeline timeline;
  int nodes = 0;
};

GraphBenchInput graph_bench_input() {
  GraphBenchInput in;
  std::string nodes;
  std::string edges;
  std::string order;
  int id = 0;
  // Appends a node whose `kind` is raw JSON text inserted verbatim, adds its id to the order list,
  // and returns the id before incrementing it, so ids run densely from 0 in creation order; each
  // node's total latency is twice its own latency.
  const auto node = [&](const std::string& kind, int latency) {
    if (!nodes.empty()) nodes += ",\n";
    nodes += fmt::format(R"({{"id": {}, "kind": {}, "channels_in": 2, "channels_out": 2, "latency": {}, )"
                         R"("total_latency": {}}})",
                         id, kind, latency, latency * 2);
    if (!order.empty()) order += ", ";
    order += std::to_string(id);
    return id++;
  };
  // Edges are joined with ", " while nodes use ",\n"; both lists skip the separator before their
  // first entry.
  const auto edge = [&](int from, int to) {
    if (!edges.empty()) edges += ", ";
    edges += fmt::format(R"({{"from": {}, "to": {}}})", from, to);
  };
  const int master = node(R"({"op": "sum", "strip": {"kind": "master"}})", 0);
  // Each track adds ten nodes and eleven edges, so 200 tracks give 2000 nodes; with master,
  // limiter and output that makes 2003.
  for (int t = 0; t < kGraphTracks; ++t) {
    int last = node(fmt::format(R"({{"op": "instrument", "track": {}}})", t), 0);
    for (int e = 0; e < 5; ++e) {
      // Only the fifth effect reports 64 samples of latency, which the track's delay node matches.
      const int fx = node(fmt::format(R"({{"op": "effect", "strip": {{"kind": "track", "id": {}}}, "index": {}, )"
                                      R"("spec": {{"kind": "reverb", "preset": "hall", "mix": 0.2, "bypass": false, )"
                                      R"("params": {{"size": 0.75, "decay": 2.4, "damping": 6000.0, )"
                                      R"("predelay": 0.02, "diffusion": 0.8}}}}}})",
                                      t, e),
                          e == 4 ? 64 : 0);
      edge(last, fx);
      last = fx;
    }
    const int send = node(fmt::format(R"({{"op": "send", "from": {{"kind": "track", "id": {}}}, "to_bus": {}, )"
                                      R"("gain_db": -9.0, "pre_fader": true}})",
                                      t, t % kGraphBuses),
                          0);
    edge(last, send);
    const int fader = node(fmt::format(R"({{"op": "fader", "strip": {{"kind": "track", "id": {}}}}})", t), 0);
    edge(last, fader);
    edge(fader, master);
    const int delay = node(R"({"op": "latency_delay", "samples": 64})", 64);
    edge(fader, delay);
    // The bus id is the track number modulo 10, so track 23 feeds bus 3, matching the send above.
    const int tail = node(fmt::format(R"({{"op": "sum", "strip": {{"kind": "bus", "id": {}}}}})", t % kGraphBuses), 0);
    edge(delay, tail);
    edge(tail, master);
  }
  const int limiter = node(R"({"op": "limiter", "ceiling_db": -1.0})", 240);
  edge(master, limiter);
  node(R"({"op": "output"})", 0);
  in.nodes = id;
  // The output is the last node made, id 2002, and the total latency 304 is the limiter's 240 plus
  // the 64-sample delay.
  in.json = fmt::format(R"({{"sample_rate": 48000, "nodes": [{}], "edges": [{}], "order": [{}], "output": {}, )"
                        R"("total_latency": 304}})",
                        nodes, edges, order, id - 1);
  // Track ids 0 to 199 and bus ids 0 to 9 are the same ids the nodes' strips and sends refer to,
  // which lets the parse name them.
  for (int t = 0; t < kGraphTracks; ++t) {
    tonvel_bridge::TimelineTrack track;
    track.id = t;
    track.name = fmt::format("Track {}", t);
    track.kind = "instrument";
    track.instrument = "SynthLead";
    in.timeline.tracks.push_back(track);
  }
  for (int b = 0; b < kGraphBuses; ++b) {
    tonvel_bridge::TimelineBus bus;
    bus.id = b;
    bus.name = fmt::format("Bus {}", b);
    in.timeline.buses.push_back(bus);
  }
  return in;
}

void BM_GraphSummaryParse2000Nodes(benchmark::State& state) {
  // The static local is built on the first run only, so building the JSON never falls inside the
  // timed loop.
  static const GraphBenchInput in = graph_bench_input();
  for (auto _ : state) {
    auto summary = tonvel_ui::core::GraphSummary::parse(in.json, &in.timeline);
    benchmark::DoNotOptimize(summary);
  }
  state.counters["nodes"] = in.nodes;
  state.counters["bytes"] = static_cast<double>(in.json.size());
}
BENCHMARK(BM_GraphSummaryParse2000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
