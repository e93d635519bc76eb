#pragma once
// The mixing graph drawn left to right: a summary line and the figures of
// the selected node above a scrolling drawing whose connections are one
// display list and whose node boxes are buttons. A click selects a node
// (and lights its connections); a second click on it clears the selection.
// The selection survives a new graph; a node it no longer finds shows
// nothing selected.

#include <QAbstractButton>
#include <QWidget>
#include <optional>
#include <vector>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_ui/core/graph_layout.hpp"
#include "tonvel_ui/core/graph_picture.hpp"

class QScrollArea;

namespace tonvel_ui::views {

class TokenLabel;

// One node: its box picture, pressed to select it.
class GraphNodeBox final : public QAbstractButton {
  Q_OBJECT

 public:
  GraphNodeBox(const core::GraphNode& node, QString title, QString detail, QWidget* parent);
  // Shows another node in this box (a new graph reuses the boxes).
  void set_node(const core::GraphNode& node, QString title, QString detail);
  core::NodeID node_id() const { return node_.id; }
  void set_selected(bool selected);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  core::GraphNode node_;
  QString title_;
  QString detail_;
  bool selected_ = false;
};

class GraphDiagram final : public QWidget {
  Q_OBJECT

 public:
  GraphDiagram(core::GraphDocument graph, std::optional<tonvel_bridge::Timeline> timeline, QWidget* parent = nullptr);

  void set_graph(core::GraphDocument graph, std::optional<tonvel_bridge::Timeline> timeline);
  const std::optional<core::NodeID>& selected() const { return selected_; }
  // A click on a node's box: select it, or clear the selection when it is
  // the selected one.
  void click(core::NodeID id);

  const core::GraphLayout& layout() const { return layout_; }
  QWidget* canvas() const { return canvas_; }
  std::vector<GraphNodeBox*> boxes() const { return boxes_; }
  QString summary_text() const;
  QString selection_text() const;

 private:
  void rebuild();
  void show_selection();

  core::GraphDocument graph_;
  std::optional<tonvel_bridge::Timeline> timeline_;
  std::optional<core::NodeID> selected_;
  core::GraphLayout layout_;

  TokenLabel* summary_;
  TokenLabel* selection_;
  QScrollArea* scroll_;
  QWidget* canvas_;
  std::vector<GraphNodeBox*> boxes_;
};

}  // namespace tonvel_ui::views
