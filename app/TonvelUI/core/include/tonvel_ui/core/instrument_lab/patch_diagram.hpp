#pragma once
// The patch editor's diagram: node boxes in columns (the longest chain of
// forward inputs decides a node's column) and rows (the order of the nodes
// within a column), joined by wires from a source box's right edge to the
// target box's left edge. Feedback wires (from the node itself or a later
// one) sag below the boxes, dashed. Positions are recomputed from the graph
// every time; boxes are never dragged.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/instrument_lab/patch_graph.hpp"

namespace tonvel_ui::core {

struct PatchDiagram {
  static constexpr double kBoxWidth = 116;
  static constexpr double kBoxHeight = 40;
  static constexpr double kColumnPitch = 150;
  static constexpr double kRowPitch = 54;
  static constexpr double kMargin = 10;
  // How far feedback wires sag below the straight path.
  static constexpr double kFeedbackDrop = 40;

  // The top-left corner of each node's box, by node index.
  std::vector<tonvel_design::core::PointF> boxes;
  // The content's size: (largest column + 1) × 150 + 20 wide and the lowest
  // box's top + 60 high; 170 × 60 without nodes.
  double width = 170;
  double height = 60;

  // The boxes of a graph's nodes in the given columns (one per node).
  static PatchDiagram layout(const PatchGraph& graph, std::span<const std::int64_t> columns);
  static PatchDiagram layout(const PatchGraph& graph) { return layout(graph, graph.columns()); }

  tonvel_design::core::RectF box(std::int64_t index) const;
  // The node whose box holds the point.
  std::optional<std::int64_t> node_at(tonvel_design::core::PointF point) const;
};

// One wire: a cubic curve from `start` through two controls to `end`.
struct PatchWire {
  std::int64_t source = 0;
  std::int64_t target = 0;
  std::string port;
  tonvel_design::core::PointF start;
  tonvel_design::core::PointF control1;
  tonvel_design::core::PointF control2;
  tonvel_design::core::PointF end;
  // From the target itself or a later node.
  bool feedback = false;

  bool operator==(const PatchWire&) const = default;
};

// Every node input of the graph whose source has a box: targets in node
// order, each target's inputs by port name.
std::vector<PatchWire> patch_wires(const PatchGraph& graph, const PatchDiagram& diagram);

// The diagram's picture: wires (forward ones in the accent colour when they
// touch the selected node, else the major grid colour; feedback dashed 4/3
// in the bloom colour), their port labels, then the boxes with the node's
// name and kind.
tonvel_design::core::DisplayList patch_diagram_display(const PatchGraph& graph, const PatchDiagram& diagram,
                                                       std::optional<std::int64_t> selected,
                                                       tonvel_design::core::Appearance appearance);

// "Node osc, saw" with ", output" for the output node.
std::string patch_node_accessible_label(const PatchGraph& graph, std::int64_t index);

// The second line of a box: the kind, with " · ctl" for a control-rate node.
std::string patch_node_kind_line(const PatchGraphNode& node);

}  // namespace tonvel_ui::core
