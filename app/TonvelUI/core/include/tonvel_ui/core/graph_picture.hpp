#pragma once
// What the graph diagram shows of a mixing graph: the summary line, the
// figures of the selected node, each node's title, detail and colour, the
// connections as one display list, and the picture of one node box. The
// compiled timeline only lends track and bus names; without it the texts
// fall back on the numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_design/core/display_list.hpp"
#include "tonvel_ui/core/graph_document.hpp"
#include "tonvel_ui/core/graph_layout.hpp"

namespace tonvel_ui::core {

using NodeID = std::int64_t;

// Shown in place of the selection's figures while nothing is selected.
inline constexpr std::string_view kGraphHint =
    "Signal flows left to right. Compensation delays align parallel paths; click a node for its figures.";

// "7 nodes · 8 connections · 48000 Hz · total latency 64 samples (1.33 ms)".
std::string graph_summary(const GraphDocument& graph);

// The figures of the first node with the selected id, or none (show the
// hint) when nothing is selected or the graph has no such node.
std::optional<std::string> selection_text(const GraphDocument& graph, std::optional<NodeID> selected);

// A strip's display name: the timeline's track or bus name, else "track 2"
// or "bus 1"; "master" for any other kind; empty for no strip.
std::string strip_name(const std::optional<GraphNode::Strip>& strip, const tonvel_bridge::Timeline* timeline);

std::string node_title(const GraphNode& node);
std::string node_detail(const GraphNode& node, const GraphDocument& graph, const tonvel_bridge::Timeline* timeline);
tonvel_design::core::ColorToken node_color(const GraphNode& node);

// For assistive technology: "Send, keys → Reverb +0.0 dB" and
// "latency 0 samples, accumulated 64".
std::string node_accessible_label(const GraphNode& node, const GraphDocument& graph,
                                  const tonvel_bridge::Timeline* timeline);
std::string node_accessible_value(const GraphNode& node);

// Every edge whose two ends have boxes, in edge order: a curve from the
// middle of the source's right edge to the middle of the target's left
// edge, then its arrow head. Edges touching the selected node stand out.
tonvel_design::core::DisplayList graph_edges(const GraphDocument& graph, const GraphLayout& layout,
                                             std::optional<NodeID> selected, tonvel_design::core::Appearance ap);

// One node box of `width` × `height` at the origin: its well, kind bar,
// title, channel count, detail and border.
tonvel_design::core::DisplayList node_box(const GraphNode& node, const std::string& title, const std::string& detail,
                                          bool selected, double width, double height,
                                          tonvel_design::core::Appearance ap);

}  // namespace tonvel_ui::core
