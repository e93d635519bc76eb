/*
 * Turns a decoded processing graph into text and drawing commands for its diagram. It produces a
 * one-line summary, a selection line, each node's title, detail and colour, accessibility strings,
 * edge curves with arrow heads, and the inside of a node box. Track and bus names come from an
 * optional Timeline when it holds a matching id; otherwise, or with a null timeline, texts fall
 * back to "track N" or "bus N". graph_edges reads node frames from a GraphLayout, while node_box
 * draws in the box's own coordinates from the origin and leaves placement to the caller.
 */
#include "tonvel_ui/core/graph_picture.hpp"

#include <algorithm>

#include "tonvel_base/number_text.hpp"
#include "tonvel_design/core/format.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_bridge::Timeline;
using td::ColorToken;

// Send gains and limiter ceilings read "-∞ dB" at or below this level.
constexpr double kGainFloorDb = -120;

// The box's insides, in points: the text inset from its sides, the kind
// bar's inset and width, the corner radii, and the line heights of the
// title (11 pt) and the detail (10 pt) with 2 pt between them.
constexpr double kTextInset = 8;
constexpr double kBarInsetX = 2;
constexpr double kBarInsetY = 5;
constexpr double kBarWidth = 3;
constexpr double kBoxRadius = 6;
constexpr double kGraphBarRadius = 2;
constexpr double kTitleLine = 14;
constexpr double kDetailLine = 12;
constexpr double kLineGap = 2;
// Room kept on the title's line for the channel count ("16ch").
constexpr double kChannelsWidth = 30;

// Edges: the least bend at each end, the arrow head's length and half
// width, and the two line widths.
constexpr double kMinBend = 20;
constexpr double kArrowLength = 6;
constexpr double kArrowHalfWidth = 3.5;
constexpr double kEdgeWidth = 1.2;
constexpr double kHighlightWidth = 2;

// A linear search that returns the first track with the id. A null timeline or a missing id gives
// nullptr, and callers then fall back to numbered text.
const tonvel_bridge::TimelineTrack* track_named(const Timeline* timeline, std::optional<std::int64_t> id) {
  if (!timeline || !id) return nullptr;
  for (const auto& t : timeline->tracks) {
    if (t.id == *id) return &t;
  }
  return nullptr;
}

// The same search for buses, with the same fallbacks.
const tonvel_bridge::TimelineBus* bus_named(const Timeline* timeline, std::optional<std::int64_t> id) {
  if (!timeline || !id) return nullptr;
  for (const auto& b : timeline->buses) {
    if (b.id == *id) return &b;
  }
  return nullptr;
}

std::string track_text(const GraphNode::Kind& k, const Timeline* timeline) {
  if (const auto* t = track_named(timeline, k.track)) {
    // Adds " · instrument" only when the track names one.
    return t->instrument.empty() ? t->name : t->name + " \u00B7 " + t->instrument;
  }
  // Without a matching track, the raw id is shown, or 0 when there is none.
  return "track " + std::to_string(k.track.value_or(0));
}

std::string send_text(const GraphNode::Kind& k, const Timeline* timeline) {
  const auto* bus = bus_named(timeline, k.to_bus);
  // Reads as source strip, arrow, target bus, then the gain in dB, with " pre" for a pre-fader
  // send. A missing gain reads as 0 dB.
  std::string text = strip_name(k.from, timeline) + " \u2192 ";
  text += bus ? bus->name : "bus " + std::to_string(k.to_bus.value_or(0));
  text += ' ';
  text += td::format::db(k.gain_db.value_or(0), kGainFloorDb, 1);
  if (k.pre_fader.value_or(false)) text += " pre";
  return text;
}

std::string effect_text(const GraphNode& node, const Timeline* timeline) {
  std::string text = strip_name(node.kind.strip, timeline);
  if (node.kind.bypass.value_or(false)) text += " \u00B7 bypassed";
  // Latency is shown only from one sample up, as "+N".
  if (node.latency >= 1) text += " \u00B7 +" + std::to_string(node.latency);
  return text;
}

// Returns the first node with the id, so a later duplicate is never found.
const GraphNode* first_node(const GraphDocument& graph, NodeID id) {
  for (const auto& n : graph.nodes) {
    if (n.id == id) return &n;
  }
  return nullptr;
}

}  // namespace

std::string graph_summary(const GraphDocument& graph) {
  // The sample rate is floored at 1 to avoid dividing by zero: 480 samples at 48000 Hz give 10.00
  // ms.
  const double ms = static_cast<double>(graph.total_latency) /
                    static_cast<double>(std::max<std::int64_t>(graph.sample_rate, 1)) * 1000.0;
  return std::to_string(graph.nodes.size()) + " nodes \u00B7 " + std::to_string(graph.edges.size()) +
         " connections \u00B7 " + std::to_string(graph.sample_rate) + " Hz \u00B7 total latency " +
         std::to_string(graph.total_latency) + " samples (" + tonvel_base::fixed_number_text(ms, 2) + " ms)";
}

std::optional<std::string> selection_text(const GraphDocument& graph, std::optional<NodeID> selected) {
  // No selection, or an id not in the graph, gives no text.
  if (!selected) return std::nullopt;
  const GraphNode* n = first_node(graph, *selected);
  if (!n) return std::nullopt;
  return "node " + std::to_string(n->id) + ": " + std::to_string(n->channels_in) + " in \u2192 " +
         std::to_string(n->channels_out) + " out \u00B7 own latency " + std::to_string(n->latency) +
         " \u00B7 accumulated " + std::to_string(n->total_latency) + " samples";
}

std::string strip_name(const std::optional<GraphNode::Strip>& strip, const Timeline* timeline) {
  // A node with no strip gets empty text.
  if (!strip) return {};
  if (strip->kind == "track") {
    if (const auto* t = track_named(timeline, strip->id)) return t->name;
    return "track " + std::to_string(strip->id.value_or(0));
  }
  if (strip->kind == "bus") {
    if (const auto* b = bus_named(timeline, strip->id)) return b->name;
    return "bus " + std::to_string(strip->id.value_or(0));
  }
  // Any kind other than "track" or "bus", including an unknown one, reads as "master".
  return "master";
}

std::string node_title(const GraphNode& node) {
  const GraphNode::Kind& k = node.kind;
  if (k.op == "instrument") return "Instrument";
  if (k.op == "audio_clips") return "Audio clips";
  if (k.op == "effect") {
    // Titled by the effect's kind, or "effect" when it has none, with the preset added after a
    // space.
    std::string title = k.effect_kind.value_or("effect");
    if (k.effect_preset) title += " " + *k.effect_preset;
    return title;
  }
  if (k.op == "fader") return "Fader + pan";
  if (k.op == "send") return "Send";
  if (k.op == "sum") return "Sum";
  if (k.op == "latency_delay") return "Compensation delay";
  if (k.op == "limiter") return "Limiter";
  if (k.op == "output") return "Output";
  // An op not listed here is shown by its raw name.
  return k.op;
}

std::string node_detail(const GraphNode& node, const GraphDocument& graph, const Timeline* timeline) {
  const GraphNode::Kind& k = node.kind;
  if (k.op == "instrument" || k.op == "audio_clips") return track_text(k, timeline);
  if (k.op == "effect") return effect_text(node, timeline);
  if (k.op == "send") return send_text(k, timeline);
  // A compensation delay shows its sample count, or 0 when the count is missing.
  if (k.op == "latency_delay") return std::to_string(k.samples.value_or(0)) + " samples";
  if (k.op == "limiter") {
    // The look-ahead is the node's own latency in samples.
    return "ceiling " + td::format::db(k.ceiling_db.value_or(0), kGainFloorDb, 1) + ", look-ahead " +
           std::to_string(node.latency);
  }
  if (k.op == "output") {
    return std::to_string(graph.sample_rate) + " Hz, latency " + std::to_string(graph.total_latency);
  }
  // Every other op, such as fader or sum, shows its strip's name, which is empty when there is no
  // strip.
  return strip_name(k.strip, timeline);
}

// Colours by op family. An unknown op gets the secondary text colour.
ColorToken node_color(const GraphNode& node) {
  const std::string& op = node.kind.op;
  if (op == "instrument" || op == "audio_clips") return ColorToken::accent;
  if (op == "effect") return ColorToken::wave;
  if (op == "send") return ColorToken::ok;
  if (op == "latency_delay") return ColorToken::warning;
  if (op == "limiter" || op == "output") return ColorToken::bloom;
  return ColorToken::textSecondary;
}

std::string node_accessible_label(const GraphNode& node, const GraphDocument& graph, const Timeline* timeline) {
  // Title and detail joined by a comma, the same two lines the box shows.
  return node_title(node) + ", " + node_detail(node, graph, timeline);
}

std::string node_accessible_value(const GraphNode& node) {
  return "latency " + std::to_string(node.latency) + " samples, accumulated " + std::to_string(node.total_latency);
}

td::DisplayList graph_edges(const GraphDocument& graph, const GraphLayout& layout, std::optional<NodeID> selected,
                            td::Appearance ap) {
  td::DisplayList list;
  // Two ops per edge: the curve and its head.
  list.reserve(graph.edges.size() * 2);
  const td::Rgba plain = td::color(ColorToken::gridMajor, ap);
  const td::Rgba head = td::color(ColorToken::textTertiary, ap);
  const td::Rgba accent = td::color(ColorToken::accent, ap);
  for (const GraphEdge& e : graph.edges) {
    const auto a = layout.frames.find(e.from);
    const auto b = layout.frames.find(e.to);
    // An edge with an end that has no frame is skipped.
    if (a == layout.frames.end() || b == layout.frames.end()) continue;
    // Runs from the right middle of the source box to the left middle of the target box.
    const td::PointF s{a->second.x + a->second.w, a->second.y + a->second.h / 2};
    const td::PointF t{b->second.x, b->second.y + b->second.h / 2};
    // The control points sit half the horizontal gap out, but at least 20 points. A backward edge,
    // whose target lies left of its source, still leaves and enters horizontally in an S shape.
    const double bend = std::max((t.x - s.x) * 0.5, kMinBend);
    // An edge is lit when the selected node is at either end of it.
    const bool lit = selected && (*selected == e.from || *selected == e.to);
    td::Path curve;
    curve.move_to(s);
    curve.cubic_to({s.x + bend, s.y}, {t.x - bend, t.y}, t);
    td::StrokeStyle style;
    style.width = lit ? kHighlightWidth : kEdgeWidth;
    list.push_back(td::PathStrokeOp{std::move(curve), lit ? accent : plain, style});
    td::Path arrow;
    // A triangle whose tip is on the target point, 6 points long and 7 wide, pointing right into
    // the box.
    arrow.move_to(t);
    arrow.line_to({t.x - kArrowLength, t.y - kArrowHalfWidth});
    arrow.line_to({t.x - kArrowLength, t.y + kArrowHalfWidth});
    arrow.close();
    list.push_back(td::PathFillOp{std::move(arrow), lit ? accent : head});
  }
  return list;
}

td::DisplayList node_box(const GraphNode& node, const std::string& title, const std::string& detail, bool selected,
                         double width, double height, td::Appearance ap) {
  td::DisplayList list;
  const td::Shape box{{0, 0, width, height}, td::ShapeKind::rounded, kBoxRadius};
  // Painted in order: fill, kind bar, texts, then the outline last so it sits on top.
  list.push_back(td::FillOp{box, td::color(ColorToken::well, ap)});
  list.push_back(td::FillOp{
      {{kBarInsetX, kBarInsetY, kBarWidth, std::max(height - 2 * kBarInsetY, 0.0)}, td::ShapeKind::rounded, kGraphBarRadius},
      td::color(node_color(node), ap)});
  // The two lines, centred as one block.
  const double top = (height - kTitleLine - kLineGap - kDetailLine) / 2;
  const double inner = std::max(width - 2 * kTextInset, 0.0);
  // The title stops kChannelsWidth short of the inner width, leaving the channel count room on the
  // same line. Overlong titles are elided.
  td::TextOp title_op{{kTextInset, top, std::max(inner - kChannelsWidth, 0.0), kTitleLine},
                      title,
                      td::fonts::weighted(td::fonts::label, td::FontWeight::semibold),
                      td::color(ColorToken::text, ap)};
  title_op.elide = true;
  list.push_back(std::move(title_op));
  // The channel count spans the full inner width but is aligned trailing, so it lands in the room
  // the title leaves.
  td::TextOp channels{{kTextInset, top, inner, kTitleLine},
                      std::to_string(node.channels_out) + "ch",
                      td::fonts::caption,
                      td::color(ColorToken::textTertiary, ap),
                      td::TextAlign::trailing};
  list.push_back(std::move(channels));
  td::TextOp detail_op{{kTextInset, top + kTitleLine + kLineGap, inner, kDetailLine},
                       detail,
                       td::fonts::caption,
                       td::color(ColorToken::textSecondary, ap)};
  detail_op.elide = true;
  list.push_back(std::move(detail_op));
  // A selected node gets a 1.5-point accent outline, and any other node a 1-point hairline.
  list.push_back(td::StrokeOp{box, td::color(selected ? ColorToken::accent : ColorToken::hairline, ap),
                              selected ? 1.5 : 1.0});
  return list;
}

}  // namespace tonvel_ui::core
