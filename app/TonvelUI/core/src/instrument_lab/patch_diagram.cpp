/*
 * Lays out a patch graph as boxes on a grid and turns it into drawing operations. layout places
 * each node in its given column, stacked in node order. patch_wires derives a cubic wire for each
 * input that reads another node. patch_diagram_display draws the wires first, then the port
 * labels, then the boxes, so boxes cover wire ends. The diagram keeps only corner points, so graph
 * and diagram must come from the same node list; the loops stop at the shorter of the two.
 */
#include "tonvel_ui/core/instrument_lab/patch_diagram.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {

namespace {

constexpr double kWireWidth = 1.2;
constexpr double kBoxCorner = 6;
// Smallest horizontal pull of a wire's control points, so short or backward wires still curve
// visibly.
constexpr double kMinimumBend = 30;
// The two lines of a box, 1 point apart, centred as a pair.
constexpr double kNameLineHeight = 13;
constexpr double kKindLineHeight = 11;
constexpr double kBoxTextInset = 4;

bool has_box(const PatchDiagram& diagram, std::int64_t index) {
  return index >= 0 && index < static_cast<std::int64_t>(diagram.boxes.size());
}

}  // namespace

PatchDiagram PatchDiagram::layout(const PatchGraph& graph, std::span<const std::int64_t> columns) {
  PatchDiagram d;
  std::map<std::int64_t, std::int64_t> rows_in_column;
  std::int64_t widest = -1;
  double lowest = -1;
  for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
    // A missing or negative column falls back to column 0.
    const std::int64_t c = i < columns.size() ? std::max<std::int64_t>(0, columns[i]) : 0;
    // Rows count per column in node order, so the third node placed in column 1 gets row 2.
    const std::int64_t r = rows_in_column[c]++;
    const td::PointF corner{static_cast<double>(c) * kColumnPitch + kMargin,
                            static_cast<double>(r) * kRowPitch + kMargin};
    d.boxes.push_back(corner);
    widest = std::max(widest, c);
    lowest = std::max(lowest, corner.y);
  }
  // An empty graph keeps the diagram's default size.
  if (!d.boxes.empty()) {
    // Covers columns 0 through widest, plus a margin on each side; the height likewise adds the
    // lowest box and two margins.
    d.width = static_cast<double>(widest + 1) * kColumnPitch + 2 * kMargin;
    d.height = lowest + kBoxHeight + 2 * kMargin;
  }
  return d;
}

td::RectF PatchDiagram::box(std::int64_t index) const {
  // at throws on an index outside the boxes; a negative index becomes a huge size_t and throws as
  // well.
  const td::PointF corner = boxes.at(static_cast<std::size_t>(index));
  return {corner.x, corner.y, kBoxWidth, kBoxHeight};
}

// Boxes are half-open, so a point on a right or bottom edge misses. Overlapping boxes resolve to
// the lowest index.
std::optional<std::int64_t> PatchDiagram::node_at(td::PointF p) const {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const td::PointF c = boxes[i];
    if (p.x >= c.x && p.x < c.x + kBoxWidth && p.y >= c.y && p.y < c.y + kBoxHeight)
      return static_cast<std::int64_t>(i);
  }
  return std::nullopt;
}

std::vector<PatchWire> patch_wires(const PatchGraph& graph, const PatchDiagram& diagram) {
  std::vector<PatchWire> wires;
  for (std::size_t t = 0; t < graph.nodes.size() && t < diagram.boxes.size(); ++t) {
    for (const auto& [port, input] : graph.nodes[t].inputs) {
      const std::int64_t* from = input.as_node();
      // Constant and note inputs, and node indices with no box, draw no wire.
      if (!from || !has_box(diagram, *from)) continue;
      const td::PointF s = diagram.boxes[static_cast<std::size_t>(*from)];
      const td::PointF e = diagram.boxes[t];
      PatchWire w;
      w.source = *from;
      w.target = static_cast<std::int64_t>(t);
      w.port = port;
      // A source at or after its target, a node reading itself included, is a feedback wire.
      w.feedback = *from >= w.target;
      w.start = {s.x + PatchDiagram::kBoxWidth, s.y + PatchDiagram::kBoxHeight / 2};
      w.end = {e.x, e.y + PatchDiagram::kBoxHeight / 2};
      // Control points pull half the horizontal distance: start x 100 and end x 300 give a bend of
      // 100, while an end x of 120 gives the minimum of 30.
      const double bend = std::max(std::fabs(w.end.x - w.start.x) / 2, kMinimumBend);
      // Feedback wires push both control points down by kFeedbackDrop, so the curve dips below the
      // row instead of crossing the boxes.
      const double drop = w.feedback ? PatchDiagram::kFeedbackDrop : 0;
      w.control1 = {w.start.x + bend, w.start.y + drop};
      w.control2 = {w.end.x - bend, w.end.y + drop};
      wires.push_back(std::move(w));
    }
  }
  return wires;
}

td::DisplayList patch_diagram_display(const PatchGraph& graph, const PatchDiagram& diagram,
                                      std::optional<std::int64_t> selected, td::Appearance appearance) {
  td::DisplayList list;
  const auto wires = patch_wires(graph, diagram);
  for (const PatchWire& w : wires) {
    td::Path path;
    path.move_to(w.start);
    path.cubic_to(w.control1, w.control2, w.end);
    td::StrokeStyle style;
    style.width = kWireWidth;
    td::ColorToken token = td::ColorToken::gridMajor;
    if (w.feedback) {
      token = td::ColorToken::bloom;
      style.dashes = {4, 3};
    } else if (selected && (*selected == w.source || *selected == w.target)) {
      token = td::ColorToken::accent;
    }
    list.push_back(td::PathStrokeOp{std::move(path), td::color(token, appearance), std::move(style)});
  }
  for (const PatchWire& w : wires) {
    // Each port label is right-aligned 3 points left of its target box and 13 points down. The
    // target index is valid because patch_wires only emits targets that have boxes.
    const td::PointF target = diagram.boxes[static_cast<std::size_t>(w.target)];
    list.push_back(td::AnchoredTextOp{{target.x - 3, target.y + 13},
                                      td::TextAnchor::trailingMid,
                                      w.port,
                                      td::fonts::tiny,
                                      td::color(td::ColorToken::textTertiary, appearance)});
  }
  for (std::size_t i = 0; i < graph.nodes.size() && i < diagram.boxes.size(); ++i) {
    const auto index = static_cast<std::int64_t>(i);
    const td::RectF rect = diagram.box(index);
    const td::Shape shape{rect, td::ShapeKind::rounded, kBoxCorner};
    // The output node gets a faint accent fill.
    const bool is_output = index == graph.output;
    list.push_back(td::FillOp{shape, is_output ? td::with_opacity(td::color(td::ColorToken::accent, appearance), 0.25)
                                               : td::color(td::ColorToken::panel, appearance)});
    // Selection outranks the amplitude-envelope outline, which outranks the plain hairline.
    if (selected && *selected == index) {
      list.push_back(td::StrokeOp{shape, td::color(td::ColorToken::accent, appearance), 2});
    } else if (graph.amp_envelope && *graph.amp_envelope == index) {
      list.push_back(td::StrokeOp{shape, td::color(td::ColorToken::wave, appearance), 1});
    } else {
      list.push_back(td::StrokeOp{shape, td::color(td::ColorToken::hairline, appearance), 1});
    }
    // For a 40-point-high box, the two lines plus their gap take 25 points, so the text starts 7.5
    // points below the box top.
    const double top = rect.y + (rect.h - (kNameLineHeight + 1 + kKindLineHeight)) / 2;
    const double inner = rect.w - 2 * kBoxTextInset;
    td::TextOp name{{rect.x + kBoxTextInset, top, inner, kNameLineHeight},
                    graph.source_name(index),
                    td::fonts::weighted(td::fonts::label, td::FontWeight::semibold),
                    td::color(td::ColorToken::text, appearance),
                    td::TextAlign::center};
    name.elide = true;
    list.push_back(std::move(name));
    td::TextOp kind{{rect.x + kBoxTextInset, top + kNameLineHeight + 1, inner, kKindLineHeight},
                    patch_node_kind_line(graph.nodes[i]),
                    td::fonts::micro,
                    td::color(td::ColorToken::textSecondary, appearance),
                    td::TextAlign::center};
    kind.elide = true;
    list.push_back(std::move(kind));
  }
  return list;
}

std::string patch_node_accessible_label(const PatchGraph& graph, std::int64_t index) {
  std::string label = "Node " + graph.source_name(index);
  // An out-of-range index still gets a generated name but no kind.
  if (index >= 0 && index < static_cast<std::int64_t>(graph.nodes.size()))
    label += ", " + graph.nodes[static_cast<std::size_t>(index)].kind;
  if (index == graph.output) label += ", output";
  return label;
}

std::string patch_node_kind_line(const PatchGraphNode& node) {
  // Control-rate nodes get " · ctl" after their kind; every other rate shows the kind alone.
  return node.rate == "control" ? node.kind + " \u00B7 ctl" : node.kind;
}

}  // namespace tonvel_ui::core
