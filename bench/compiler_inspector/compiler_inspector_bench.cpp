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
#include "inspector_inputs.hpp"
#include "tonvel_ui/core/json_tree.hpp"

namespace {

using namespace tonvel_ui::core;
using inspector_bench::big_graph;
using inspector_bench::program_text;
using inspector_bench::program_tree;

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
