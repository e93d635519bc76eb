// The compiler inspector's work on large inputs. A frame is 16 ms: rows and
// searches run on the main thread whenever the view updates or the query
// changes, so they must fit one; the layout and the listing of a graph's
// boxes and edges run each time the diagram is built.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "tonvel_ui/core/graph_layout.hpp"
#include "tonvel_ui/core/graph_picture.hpp"
#include "tonvel_ui/core/json_tree.hpp"

namespace {

using namespace tonvel_ui::core;

// A program document the way the engine writes it (two-space indentation,
// every note with its ratios and span), of about `megabytes` MB.
const std::string& program_text(std::size_t megabytes = 50) {
  static const std::string text = [megabytes] {
    std::string out = "{\n  \"ir_version\": 1,\n  \"title\": \"Bench\",\n  \"tracks\": [\n";
    const std::size_t target = megabytes * 1000 * 1000;
    int track = 0;
    while (out.size() < target) {
      if (track) out += ",\n";
      out += "    {\n      \"id\": " + std::to_string(track) + ",\n      \"name\": \"track " + std::to_string(track) +
             "\",\n      \"kind\": \"instrument\",\n      \"notes\": [\n";
      for (int i = 0; i < 20000; ++i) {
        if (i) out += ",\n";
        const std::string n = std::to_string(i);
        out += "        {\n          \"id\": " + n +
               ",\n          \"start\": {\n            \"num\": " + n +
               ",\n            \"den\": 8\n          },\n          \"duration\": {\n            \"num\": 1,\n"
               "            \"den\": 8\n          },\n          \"start_sec\": " + std::to_string(i * 0.125) +
               ",\n          \"pitch\": " + std::to_string(48 + i % 24) +
               ".0,\n          \"velocity\": 0.7,\n          \"articulation\": \"normal\",\n"
               "          \"span\": {\n            \"file\": 0,\n            \"start\": " + std::to_string(i * 40) +
               ",\n            \"end\": " + std::to_string(i * 40 + 30) + "\n          }\n        }";
      }
      out += "\n      ],\n      \"span\": {\n        \"file\": 0,\n        \"start\": 1,\n        \"end\": 2\n      }\n    }";
      ++track;
    }
    out += "\n  ]\n}\n";
    return out;
  }();
  return text;
}

const JSONTree& program_tree() {
  static const JSONTree tree = *JSONTree::make(program_text());
  return tree;
}

void BM_ParseProgram(benchmark::State& state) {
  const std::string& text = program_text();
  for (auto _ : state) benchmark::DoNotOptimize(JSONTree::make(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

// The JSON library's own tree of the same text, for comparison.
void BM_ParseProgramLibraryTree(benchmark::State& state) {
  const std::string& text = program_text();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseProgramLibraryTree)->Unit(benchmark::kMillisecond)->Iterations(3);

// Root, the track list, the first track and its notes open: about 520
// rows, as one frame of the view computes them.
void BM_RowsThreeLevelsOpen(benchmark::State& state) {
  JSONTree tree = program_tree();
  tree.expand_to("tracks/0/notes/x");
  std::size_t rows = 0;
  for (auto _ : state) {
    auto r = tree.rows(JSONTree::kViewRowLimit);
    rows = r.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_RowsThreeLevelsOpen)->Unit(benchmark::kMicrosecond);

// A query that meets its limit early, and one that matches nothing and so
// walks the whole document.
void BM_SearchToLimit(benchmark::State& state) {
  const JSONTree& tree = program_tree();
  for (auto _ : state) benchmark::DoNotOptimize(tree.search("Pitch", JSONTree::kViewSearchLimit));
}
BENCHMARK(BM_SearchToLimit)->Unit(benchmark::kMicrosecond);

void BM_SearchWholeDocument(benchmark::State& state) {
  const JSONTree& tree = program_tree();
  for (auto _ : state) benchmark::DoNotOptimize(tree.search("no such thing", JSONTree::kViewSearchLimit));
}
BENCHMARK(BM_SearchWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SpanOfEveryVisibleRow(benchmark::State& state) {
  JSONTree tree = program_tree();
  tree.expand_to("tracks/0/notes/x");
  const auto rows = tree.rows(JSONTree::kViewRowLimit);
  for (auto _ : state) {
    for (const auto& r : rows) {
      if (r.is_container()) benchmark::DoNotOptimize(tree.span_at(r.id));
    }
  }
}
BENCHMARK(BM_SpanOfEveryVisibleRow)->Unit(benchmark::kMicrosecond);

// A mixing graph of 250 tracks with effects, faders and sends into eight
// buses, then the master chain: 2,000 nodes.
GraphDocument big_graph() {
  GraphDocument g;
  g.sample_rate = 48000;
  std::int64_t id = 0;
  auto add = [&](GraphNode::Kind kind) {
    GraphNode n;
    n.id = id++;
    n.kind = std::move(kind);
    n.channels_in = 2;
    n.channels_out = 2;
    g.nodes.push_back(n);
    g.order.push_back(n.id);
    return n.id;
  };
  std::vector<std::int64_t> buses;
  for (int b = 0; b < 8; ++b) {
    GraphNode::Kind sum("sum");
    sum.strip = GraphNode::Strip{"bus", b};
    buses.push_back(add(sum));
  }
  GraphNode::Kind master_sum("sum");
  master_sum.strip = GraphNode::Strip{"master", std::nullopt};
  const std::int64_t master = add(master_sum);
  std::mt19937 random(1);
  for (int t = 0; t < 248; ++t) {
    GraphNode::Kind source("instrument");
    source.track = t;
    std::int64_t previous = add(source);
    for (int e = 0; e < 4; ++e) {
      GraphNode::Kind effect("effect");
      effect.strip = GraphNode::Strip{"track", t};
      effect.effect_kind = "eq";
      const std::int64_t next = add(effect);
      g.edges.push_back({previous, next});
      previous = next;
    }
    GraphNode::Kind fader("fader");
    fader.strip = GraphNode::Strip{"track", t};
    const std::int64_t f = add(fader);
    g.edges.push_back({previous, f});
    GraphNode::Kind send("send");
    send.from = GraphNode::Strip{"track", t};
    send.to_bus = static_cast<std::int64_t>(random() % 8);
    const std::int64_t s = add(send);
    g.edges.push_back({f, s});
    g.edges.push_back({s, buses[static_cast<std::size_t>(*send.to_bus)]});
    g.edges.push_back({f, master});
  }
  for (std::int64_t b : buses) g.edges.push_back({b, master});
  // Buses and the master sum are processed after the tracks that feed them.
  g.order.erase(g.order.begin(), g.order.begin() + 9);
  for (std::int64_t b : buses) g.order.push_back(b);
  g.order.push_back(master);
  std::int64_t chain = master;
  while (id < 1999) {
    GraphNode::Kind effect("effect");
    effect.strip = GraphNode::Strip{"master", std::nullopt};
    const std::int64_t e = add(effect);
    g.edges.push_back({chain, e});
    chain = e;
  }
  g.output = add(GraphNode::Kind("output"));
  g.edges.push_back({chain, g.output});
  return g;
}

void BM_GraphLayoutAndListing(benchmark::State& state) {
  const GraphDocument g = big_graph();
  const auto ap = tonvel_design::core::Appearance::light;
  for (auto _ : state) {
    const GraphLayout layout = GraphLayout::make(g);
    auto edges = graph_edges(g, layout, g.nodes[20].id, ap);
    for (const GraphNode& n : g.nodes) {
      if (!layout.frames.contains(n.id)) continue;
      auto box = node_box(n, node_title(n), node_detail(n, g, nullptr), false, GraphLayout::kNodeWidth,
                          GraphLayout::kNodeHeight, ap);
      benchmark::DoNotOptimize(box);
    }
    benchmark::DoNotOptimize(edges);
  }
  state.counters["nodes"] = static_cast<double>(g.nodes.size());
}
BENCHMARK(BM_GraphLayoutAndListing)->Unit(benchmark::kMillisecond);

}  // namespace
