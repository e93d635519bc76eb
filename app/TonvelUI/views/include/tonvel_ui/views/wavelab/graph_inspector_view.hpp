#pragma once
// The wave lab's "graph" tool: the nodes of the compiled mixing graph in
// processing order, one table row each with the latency it adds and the
// latency accumulated up to it, beside the engine's measured load. It
// measures the compiled program, not the live signal: it takes the parts
// its loader reads and the transport whose statistics the load panel shows.
// The tool bar sums the graph up; without
// a readable graph (never compiled, an empty or failed export) the tool
// shows "No graph" and neither the table nor the load panel.

#include <QWidget>

#include "tonvel_ui/models/wavelab/graph_loader.hpp"

class QTableWidget;

namespace tonvel_design::widgets {
class EmptyState;
}

namespace tonvel_ui::models {
class Transport;
}

namespace tonvel_ui::views {

class GraphEngineLoadPanel;
class TokenLabel;

class GraphInspectorView final : public QWidget {
  Q_OBJECT

 public:
  // Starts loading the graph at once.
  GraphInspectorView(models::GraphLoader::Parts graph, const models::Transport& transport, QWidget* parent = nullptr);
  ~GraphInspectorView() override;

  models::GraphLoader& loader() const { return *loader_; }
  // objectName "graph-table".
  QTableWidget* table() const { return table_; }
  GraphEngineLoadPanel* load_panel() const { return load_; }
  tonvel_design::widgets::EmptyState* empty_state() const { return empty_; }
  TokenLabel* caption() const { return caption_; }

 private:
  void show_summary();

  models::GraphLoader* loader_ = nullptr;
  TokenLabel* caption_ = nullptr;
  QWidget* body_ = nullptr;
  QTableWidget* table_ = nullptr;
  GraphEngineLoadPanel* load_ = nullptr;
  tonvel_design::widgets::EmptyState* empty_ = nullptr;
};

}  // namespace tonvel_ui::views
