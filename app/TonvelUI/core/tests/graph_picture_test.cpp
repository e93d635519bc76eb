/*
 * Tests the helpers that turn a GraphDocument and its layout into readable text and drawing ops.
 * These cover a one-line summary and a selection text, per-node titles, details and colour tokens,
 * strip names looked up in a timeline, curved edges with arrow heads, and a node's box. The node
 * helper gives every node two channels in and out and an accumulated latency 10 above its own.
 * timeline() supplies tracks 0 and 1 and bus 1, so names can be resolved. Helpers that take a
 * timeline pointer are checked both with it and with null, where they fall back on numbers.
 */
#include "tonvel_ui/core/graph_picture.hpp"

#include <gtest/gtest.h>

#include "tonvel_design/testing/display_list_support.hpp"
#include "tonvel_ui/core/design_names.hpp"

namespace tonvel_ui::core {
namespace {

using td::ColorToken;
using td::test_support::ops_of;

GraphNode node(std::int64_t id, GraphNode::Kind kind, std::int64_t latency = 0) {
  GraphNode n;
  n.id = id;
  n.kind = std::move(kind);
  n.channels_in = 2;
  n.channels_out = 2;
  n.latency = latency;
  // Accumulated latency is set 10 above the node's own, which is why the limiter with latency 64
  // later reads "accumulated 74".
  n.total_latency = latency + 10;
  return n;
}

GraphNode::Strip strip(std::string kind, std::optional<std::int64_t> id) { return {std::move(kind), id}; }

// Gives details a track with an instrument (keys), a track without one (drums), and a bus named
// Hall with id 1.
tonvel_bridge::Timeline timeline() {
  tonvel_bridge::Timeline t;
  tonvel_bridge::TimelineTrack keys;
  keys.id = 0;
  keys.name = "keys";
  keys.instrument = "ElectricPiano";
  tonvel_bridge::TimelineTrack drums;
  drums.id = 1;
  drums.name = "drums";
  t.tracks = {keys, drums};
  tonvel_bridge::TimelineBus hall;
  hall.id = 1;
  hall.name = "Hall";
  t.buses = {hall};
  return t;
}

TEST(GraphPicture, SummaryAndSelection) {
  // Eight default edges are enough, because the summary only counts them. 64 samples at 48000 Hz
  // is 64 / 48000 s, about 1.33 ms.
  GraphDocument g{48000, {}, std::vector<GraphEdge>(8), {}, 0, 64};
  for (int i = 0; i < 7; ++i) g.nodes.push_back(node(i, GraphNode::Kind("sum")));
  EXPECT_EQ(graph_summary(g), "7 nodes · 8 connections · 48000 Hz · total latency 64 samples (1.33 ms)");
  // A zero sample rate does not fail. The milliseconds come out as 64000.00, the value 64 samples
  // would give at 1 Hz.
  g.sample_rate = 0;
  g.edges.clear();
  EXPECT_EQ(graph_summary(g), "7 nodes · 0 connections · 0 Hz · total latency 64 samples (64000.00 ms)");

  g.nodes[3].latency = 5;
  g.nodes[3].total_latency = 69;
  EXPECT_EQ(selection_text(g, 3), "node 3: 2 in → 2 out · own latency 5 · accumulated 69 samples");
  // No selection and an id that matches no node both give no text.
  EXPECT_EQ(selection_text(g, std::nullopt), std::nullopt);
  EXPECT_EQ(selection_text(g, 99), std::nullopt);
}

TEST(GraphPicture, NodeTextsAndColours) {
  const tonvel_bridge::Timeline t = timeline();
  GraphDocument g{48000, {}, {}, {}, 0, 64};

  GraphNode::Kind instrument("instrument");
  instrument.track = 0;
  GraphNode::Kind clips("audio_clips");
  clips.track = 1;
  GraphNode::Kind orphan("instrument");
  orphan.track = 7;
  GraphNode::Kind bypassed("effect");
  bypassed.strip = strip("track", 1);
  bypassed.effect_kind = "reverb";
  bypassed.bypass = true;
  // preset starts as a copy of bypassed, so it keeps the reverb kind and the drums strip but turns
  // bypass off and adds a preset.
  GraphNode::Kind preset = bypassed;
  preset.effect_preset = "hall";
  preset.bypass = false;
  GraphNode::Kind unnamed("effect");
  unnamed.strip = strip("master", std::nullopt);
  GraphNode::Kind send("send");
  send.from = strip("track", 0);
  send.to_bus = 1;
  GraphNode::Kind pre = send;
  pre.pre_fader = true;
  pre.gain_db = -6;
  pre.to_bus = 3;
  // With -130 dB, the quiet send's gain prints as minus infinity rather than a number.
  GraphNode::Kind quiet = send;
  quiet.gain_db = -130;
  GraphNode::Kind limiter("limiter");
  limiter.ceiling_db = -1;
  GraphNode::Kind fader("fader");
  fader.strip = strip("bus", 1);
  GraphNode::Kind sum("sum");
  sum.strip = strip("bus", 4);
  GraphNode::Kind meter("meter");
  meter.strip = strip("track", 0);

  struct Case {
    GraphNode node;
    const char* title;
    const char* detail;
    ColorToken color;
  };
  // Each row ties one op to its title, detail and colour. A track missing from the timeline reads
  // "track 7". A bypassed effect says "bypassed", while an active one shows its own latency as +3.
  // A send names its target bus from the timeline and falls back on "bus 3" when the bus is not
  // there.
  const Case cases[] = {
      {node(1, instrument), "Instrument", "keys · ElectricPiano", ColorToken::accent},
      {node(2, clips), "Audio clips", "drums", ColorToken::accent},
      {node(3, orphan), "Instrument", "track 7", ColorToken::accent},
      {node(4, bypassed), "reverb", "drums · bypassed", ColorToken::wave},
      {node(5, preset, 3), "reverb hall", "drums · +3", ColorToken::wave},
      {node(6, unnamed), "effect", "master", ColorToken::wave},
      {node(7, send), "Send", "keys → Hall +0.0 dB", ColorToken::ok},
      {node(8, pre), "Send", "keys → bus 3 -6.0 dB pre", ColorToken::ok},
      {node(9, quiet), "Send", "keys → Hall -∞ dB", ColorToken::ok},
      {node(10, GraphNode::Kind("latency_delay")), "Compensation delay", "0 samples", ColorToken::warning},
      {node(11, limiter, 64), "Limiter", "ceiling -1.0 dB, look-ahead 64", ColorToken::bloom},
      {node(12, GraphNode::Kind("output")), "Output", "48000 Hz, latency 64", ColorToken::bloom},
      {node(13, fader), "Fader + pan", "Hall", ColorToken::textSecondary},
      {node(14, sum), "Sum", "bus 4", ColorToken::textSecondary},
      {node(15, meter), "meter", "keys", ColorToken::textSecondary},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(node_title(c.node), c.title) << c.node.id;
    EXPECT_EQ(node_detail(c.node, g, &t), c.detail) << c.node.id;
    EXPECT_EQ(node_color(c.node), c.color) << c.node.id;
  }
  // Without a timeline every name falls back on its number.
  EXPECT_EQ(node_detail(node(1, instrument), g, nullptr), "track 0");
  // The send's source and target also fall back on numbers, but the gain text is unchanged.
  EXPECT_EQ(node_detail(node(7, send), g, nullptr), "track 0 → bus 1 +0.0 dB");
  // The accessible label joins the title and the detail with a comma.
  EXPECT_EQ(node_accessible_label(node(7, send), g, &t), "Send, keys → Hall +0.0 dB");
  EXPECT_EQ(node_accessible_value(node(11, limiter, 64)), "latency 64 samples, accumulated 74");
}

TEST(GraphPicture, StripNames) {
  const tonvel_bridge::Timeline t = timeline();
  EXPECT_EQ(strip_name(std::nullopt, &t), "");
  EXPECT_EQ(strip_name(strip("track", 1), &t), "drums");
  EXPECT_EQ(strip_name(strip("track", 9), &t), "track 9");
  // A strip without an id matches no track, not even track 0.
  EXPECT_EQ(strip_name(strip("track", std::nullopt), &t), "track 0");
  EXPECT_EQ(strip_name(strip("bus", 1), &t), "Hall");
  EXPECT_EQ(strip_name(strip("bus", 1), nullptr), "bus 1");
  EXPECT_EQ(strip_name(strip("master", std::nullopt), &t), "master");
  // A strip kind other than track or bus reads "master", the same as master itself.
  EXPECT_EQ(strip_name(strip("group", 1), &t), "master");
}

TEST(GraphPicture, EdgesAreCurvesWithArrowHeads) {
  // The edges include a back edge 2 → 1 and an edge to node 9, which has no frame in the layout.
  GraphDocument g{48000, {}, {{1, 2}, {2, 1}, {1, 9}, {3, 2}}, {}, 0, 0};
  GraphLayout l;
  l.frames[1] = {20, 20, 150, 46};
  l.frames[2] = {224, 80, 150, 46};
  l.frames[3] = {20, 80, 150, 46};
  const auto ap = td::Appearance::light;
  const td::DisplayList plain = graph_edges(g, l, std::nullopt, ap);
  const auto curves = ops_of<td::PathStrokeOp>(plain);
  const auto heads = ops_of<td::PathFillOp>(plain);
  // The edge to node 9, which has no box, is left out; each curve is
  // followed by its head.
  ASSERT_EQ(curves.size(), 3u);
  ASSERT_EQ(heads.size(), 3u);
  ASSERT_EQ(plain.size(), 6u);
  EXPECT_TRUE(std::holds_alternative<td::PathFillOp>(plain[1]));

  // 1 → 2: from (170, 43) to (224, 103), bent by 27 at each end.
  EXPECT_EQ(curves[0].path.points(), (std::vector<td::PointF>{{170, 43}, {197, 43}, {197, 103}, {224, 103}}));
  EXPECT_EQ(curves[0].style.width, 1.2);
  EXPECT_EQ(curves[0].color, td::color(ColorToken::gridMajor, ap));
  // The head is a triangle whose tip is the target point, with its base 6 back and 3.5 above and
  // below: (218, 99.5) and (218, 106.5).
  EXPECT_EQ(heads[0].path.points(), (std::vector<td::PointF>{{224, 103}, {218, 99.5}, {218, 106.5}}));
  EXPECT_EQ(heads[0].color, td::color(ColorToken::textTertiary, ap));
  // 2 → 1 runs right to left: it still bends by 20.
  EXPECT_EQ(curves[1].path.points(), (std::vector<td::PointF>{{374, 103}, {394, 103}, {0, 43}, {20, 43}}));

  // Selecting node 3 lights its edge only.
  const td::DisplayList lit = graph_edges(g, l, 3, ap);
  const auto lit_curves = ops_of<td::PathStrokeOp>(lit);
  const auto lit_heads = ops_of<td::PathFillOp>(lit);
  EXPECT_EQ(lit_curves[2].color, td::color(ColorToken::accent, ap));
  EXPECT_EQ(lit_curves[2].style.width, 2);
  EXPECT_EQ(lit_heads[2].color, td::color(ColorToken::accent, ap));
  EXPECT_EQ(lit_curves[0].style.width, 1.2);
}

TEST(GraphPicture, NodeBox) {
  GraphNode::Kind k("send");
  GraphNode n = node(1, k);
  // Sixteen output channels show as the "16ch" text, aligned trailing on the title line.
  n.channels_out = 16;
  const auto ap = td::Appearance::dark;
  const td::DisplayList box = node_box(n, "Send", "keys → Hall +0.0 dB", false, 150, 46, ap);
  const auto fills = ops_of<td::FillOp>(box);
  ASSERT_EQ(fills.size(), 2u);
  // The box is a rounded rect of radius 6 in the well colour. It is followed by a stripe 3 wide at
  // x 2, inset 5 from the top and bottom (46 − 10 = 36), in the send's ok colour.
  EXPECT_EQ(fills[0].shape, (td::Shape{{0, 0, 150, 46}, td::ShapeKind::rounded, 6}));
  EXPECT_EQ(fills[0].color, td::color(ColorToken::well, ap));
  EXPECT_EQ(fills[1].shape, (td::Shape{{2, 5, 3, 36}, td::ShapeKind::rounded, 2}));
  EXPECT_EQ(fills[1].color, td::color(ColorToken::ok, ap));
  const auto texts = ops_of<td::TextOp>(box);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "Send");
  EXPECT_EQ(texts[1].text, "16ch");
  EXPECT_EQ(texts[1].align, td::TextAlign::trailing);
  EXPECT_EQ(texts[2].text, "keys → Hall +0.0 dB");
  // The two lines sit as one block in the middle of the box, 8 pt in.
  EXPECT_EQ(texts[0].box.x, 8);
  // The middle of the text block, from the title's top to the detail's bottom, must land at 23,
  // half the box height of 46.
  EXPECT_EQ(texts[0].box.y + (texts[2].box.y + texts[2].box.h - texts[0].box.y) / 2, 23);
  // The detail ends 8 in from the right edge: 150 − 8 = 142.
  EXPECT_EQ(texts[2].box.x + texts[2].box.w, 142);
  const auto border = ops_of<td::StrokeOp>(box);
  ASSERT_EQ(border.size(), 1u);
  EXPECT_EQ(border[0].color, td::color(ColorToken::hairline, ap));
  EXPECT_EQ(border[0].width, 1);
  // Selecting the box switches the border to the accent colour at width 1.5. The empty detail has
  // no effect on the border.
  const auto selected = ops_of<td::StrokeOp>(node_box(n, "Send", "", true, 150, 46, ap));
  EXPECT_EQ(selected[0].color, td::color(ColorToken::accent, ap));
  EXPECT_EQ(selected[0].width, 1.5);
}

}  // namespace
}  // namespace tonvel_ui::core
