// The inspector's views on the same inputs, drawn offscreen: one frame of
// the tree view over the 50 MB program with three levels open (the rows
// rebuilt, the list refilled and painted), and the diagram of the 2,000-
// node graph built (layout, boxes) and painted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "inspector_inputs.hpp"
#include "tonvel_ui/views/graph_diagram.hpp"
#include "tonvel_ui/views/json_tree_view.hpp"

namespace {

using namespace tonvel_ui;

void BM_TreeViewFrame(benchmark::State& state) {
  auto tree = std::make_shared<core::JSONTree>(inspector_bench::program_tree());
  tree->expand_to("tracks/0/notes/x");
  views::JSONTreeView view(tree, {});
  view.resize(1200, 700);
  QImage image(1200, 700, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // A row opened and closed: each refills the list from fresh rows.
    view.set_tree(tree);
    view.render(&image);
  }
  state.counters["rows"] = static_cast<double>(view.rows().rowCount());
}
BENCHMARK(BM_TreeViewFrame)->Unit(benchmark::kMillisecond);

// The page opened on the graph: every box made.
void BM_GraphDiagramOpen(benchmark::State& state) {
  const core::GraphDocument graph = inspector_bench::big_graph();
  QImage image(1200, 700, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    views::GraphDiagram diagram(graph, std::nullopt);
    diagram.resize(1200, 700);
    diagram.render(&image);
  }
}
BENCHMARK(BM_GraphDiagramOpen)->Unit(benchmark::kMillisecond);

// A recompile while the page shows: the boxes take the new graph.
void BM_GraphDiagramNewGraph(benchmark::State& state) {
  const core::GraphDocument graph = inspector_bench::big_graph();
  views::GraphDiagram diagram(graph, std::nullopt);
  diagram.resize(1200, 700);
  QImage image(1200, 700, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    diagram.set_graph(graph, std::nullopt);
    diagram.render(&image);
  }
  state.counters["boxes"] = static_cast<double>(diagram.boxes().size());
}
BENCHMARK(BM_GraphDiagramNewGraph)->Unit(benchmark::kMillisecond);

}  // namespace

#include "common/widgets_bench_main.hpp"
