/*
 * Exercises the DSP graph model: the error texts from validate() and the order its checks run in,
 * how topological_order() breaks ties, latency alignment at sum nodes, and the JSON text written
 * by graph_json. Each graph is built by hand from the node() helpers and from small fixtures such
 * as chain() and two_sources(). check() folds a validation result into one string, so a table of
 * cases compares a single value. Every validation case starts from a fresh chain() and applies one
 * edit, so no case affects another.
 */
#include "tonvel_ir/graph/graph_json.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace tonvel_ir::graph {
namespace {

using Ids = std::vector<std::uint32_t>;

// Non-template overload for instruments: the caller gives both channel counts, and latency and
// total latency are both zero.
DspNode node(std::uint32_t id, NodeKind::Instrument k, std::uint8_t in, std::uint8_t out) {
  return DspNode{id, NodeKind{k}, in, out, 0, 0};
}
// Used for any other kind: channels default to stereo in and out, latency stays zero, and only
// total_latency can be set, which is enough for two_sources() to misalign a sum's inputs.
template <typename K>
DspNode node(std::uint32_t id, K k, std::uint8_t in = 2, std::uint8_t out = 2,
             std::uint32_t total_latency = 0) {
  return DspNode{id, NodeKind{k}, in, out, 0, total_latency};
}

// Instrument 0 -> fader 1 -> master sum 2 -> output 3.
DspGraph chain() {
  DspGraph g;
  g.nodes = {node(0, NodeKind::Instrument{0}, 0, 2), node(1, NodeKind::Fader{Strip::track(0)}),
             node(2, NodeKind::Sum{Strip::master()}), node(3, NodeKind::Output{})};
  g.edges = {{0, 1}, {1, 2}, {2, 3}};
  g.order = {0, 1, 2, 3};
  g.output = 3;
  return g;
}

// Two sources 0 and 1 summed at 2, then the output 3.
DspGraph two_sources(std::uint32_t latency_a, std::uint32_t latency_b) {
  DspGraph g;
  g.nodes = {node(0, NodeKind::Instrument{0}, 0, 2, latency_a),
             node(1, NodeKind::AudioClips{1}, 0, 2, latency_b),
             node(2, NodeKind::Sum{Strip::master()}), node(3, NodeKind::Output{})};
  g.edges = {{0, 2}, {1, 2}, {2, 3}};
  g.order = {0, 1, 2, 3};
  g.output = 3;
  return g;
}

// Reduces the validation result to "ok" or to its error text, so each case compares one string.
std::string check(const DspGraph& g) {
  auto v = g.validate();
  return v ? "ok" : v.error();
}

TEST(DspGraph, Validate) {
  struct Case {
    const char* what;
    std::function<void(DspGraph&)> edit;
    const char* want;
  };
  // These cases also pin down which check reports first: node ids before edges, the cycle check
  // before the order checks, and the input checks before the order checks.
  const Case cases[] = {
      {"sound chain", [](DspGraph&) {}, "ok"},
      {"order not topological", [](DspGraph& g) { g.order = {1, 0, 2, 3}; },
       "order is not topological"},
      {"node id differs from its index",
       [](DspGraph& g) {
         // The id mismatch is reported even though a bogus 9 -> 9 edge is added with it, so ids
         // are checked before edges.
         g.nodes[2].id = 5;
         g.edges.push_back({9, 9});
       },
       "node at index 2 has id 5"},
      {"edge to a missing node", [](DspGraph& g) { g.edges.push_back({3, 4}); },
       "edge references a missing node"},
      {"mono into stereo",
       [](DspGraph& g) {
         // Node 0 now sends one channel into the fader's two; the message gives the source's out
         // count first, then the target's in count.
         g.nodes[0].channels_out = 1;
       },
       "channel mismatch on edge 0 -> 1: 1 vs 2"},
      {"two outputs", [](DspGraph& g) { g.nodes[2].kind = NodeKind{NodeKind::Output{}}; },
       "graph has 2 output nodes, expected 1"},
      {"no output",
       [](DspGraph& g) { g.nodes[3].kind = NodeKind{NodeKind::Limiter{-1.0}}; },
       "graph has 0 output nodes, expected 1"},
      {"output id beyond the nodes", [](DspGraph& g) { g.output = 7; },
       "graph output id does not designate the Output node"},
      {"output id on another node", [](DspGraph& g) { g.output = 2; },
       "graph output id does not designate the Output node"},
      {"fader without input",
       [](DspGraph& g) {
         // Dropping edge 0 -> 1 leaves the fader unfed, while the instrument, which has no
         // incoming edge either, is not reported.
         g.edges = {{1, 2}, {2, 3}};
       },
       "node 1 has no input"},
      {"fader with two inputs",
       [](DspGraph& g) {
         // Inserting a second instrument shifts the later nodes, so ids 2..4 are renumbered to
         // keep each id equal to its index and the output moves to 4; the order is now one node
         // short, yet the inputs error is the one reported.
         g.nodes.insert(g.nodes.begin() + 1, node(1, NodeKind::Instrument{1}, 0, 2));
         for (std::uint32_t i = 2; i < 5; ++i) g.nodes[i].id = i;
         g.edges = {{0, 2}, {1, 2}, {2, 3}, {3, 4}};
         g.output = 4;
       },
       "node 2 has several inputs but is not a Sum"},
      {"sum without inputs passes the input check",
       [](DspGraph& g) {
         // A bus sum with no edges at all still validates, so the missing-input rule does not
         // apply to Sum nodes.
         g.nodes.push_back(node(4, NodeKind::Sum{Strip::bus(0)}));
         g.order.push_back(4);
       },
       "ok"},
      {"cycle before order problems",
       [](DspGraph& g) {
         // Nodes 1 and 2 feed each other; even with the order emptied, the cycle is the error
         // reported.
         g.edges = {{0, 2}, {2, 1}, {1, 2}, {1, 3}};
         g.order = {};
       },
       "graph has a cycle through nodes [1, 2, 3]"},
      {"order too short", [](DspGraph& g) { g.order = {0, 1, 2}; },
       "order does not contain every node"},
      {"order repeats a node", [](DspGraph& g) { g.order = {0, 0, 2, 3}; },
       "order contains an invalid or repeated node"},
      {"order names a missing node", [](DspGraph& g) { g.order = {0, 1, 2, 9}; },
       "order contains an invalid or repeated node"},
  };
  for (const Case& c : cases) {
    DspGraph g = chain();
    c.edit(g);
    EXPECT_EQ(check(g), c.want) << c.what;
  }
}

TEST(DspGraph, CycleIsReportedWithItsDownstreamNodes) {
  // Source 0 -> sum 1 <-> effect 2 (1 -> 2 -> 1), effect 2 -> output 3.
  DspGraph g;
  g.nodes = {node(0, NodeKind::Instrument{0}, 0, 2), node(1, NodeKind::Sum{Strip::bus(0)}),
             node(2, NodeKind::Effect{Strip::bus(0), 0, {}}), node(3, NodeKind::Output{})};
  g.edges = {{0, 1}, {1, 2}, {2, 1}, {2, 3}};
  g.output = 3;
  // Nodes 1 and 2 wait on each other and output 3 waits on 2, so all three stay stuck and are
  // listed, while source 0 is not.
  EXPECT_EQ(check(g), "graph has a cycle through nodes [1, 2, 3]");
  // topological_order returns the stuck ids as its error value instead of an order.
  EXPECT_EQ(DspGraph::topological_order(g.nodes, g.edges).error(), (Ids{1, 2, 3}));
}

TEST(DspGraph, TopologicalOrderRunsTheSmallestReadyIdFirst) {
  DspGraph g = two_sources(0, 0);
  EXPECT_EQ(DspGraph::topological_order(g.nodes, g.edges).value(), (Ids{0, 1, 2, 3}));
  // Swapping the two edges into the sum leaves the result unchanged, so the order follows ids, not
  // edge order.
  std::swap(g.edges[0], g.edges[1]);
  EXPECT_EQ(DspGraph::topological_order(g.nodes, g.edges).value(), (Ids{0, 1, 2, 3}));
  // Edges from 3 back to 0 would be a cycle; into a non-node id they are ignored.
  g.edges.push_back({3, 40});
  EXPECT_EQ(DspGraph::topological_order(g.nodes, g.edges).value(), (Ids{0, 1, 2, 3}));
  // A higher id that becomes ready early still waits for a smaller ready id.
  std::vector<DspNode> nodes = {node(0, NodeKind::Instrument{0}), node(1, NodeKind::Instrument{1}),
                                node(2, NodeKind::Instrument{2}), node(3, NodeKind::Instrument{3})};
  // Sources 2 and 3 are ready first: 2 runs and frees 0, and 0 is smaller than 3 so it runs next;
  // then 3 frees 1, giving 2, 0, 3, 1.
  std::vector<Edge> edges = {{2, 0}, {3, 1}};
  EXPECT_EQ(DspGraph::topological_order(nodes, edges).value(), (Ids{2, 0, 3, 1}));
}

TEST(DspGraph, SumInputsMustBeLatencyAligned) {
  // Instrument 0 reaches the sum with total latency 0 and the clips node with 64, so the sum's
  // inputs disagree.
  EXPECT_EQ(check(two_sources(0, 64)), "inputs of sum node 2 are not latency-aligned");
  // A 64-sample delay on the first path aligns both inputs.
  DspGraph g = two_sources(0, 64);
  // Both latency fields are 64 here, so the sum's two inputs, node 4 and node 1, each arrive with
  // total latency 64.
  DspNode delay = node(4, NodeKind::LatencyDelay{64}, 2, 2, 64);
  delay.latency = 64;
  g.nodes.push_back(delay);
  g.edges = {{0, 4}, {4, 2}, {1, 2}, {2, 3}};
  // The new delay is listed before the sum it feeds, so the order stays topological.
  g.order = {0, 1, 4, 2, 3};
  EXPECT_EQ(check(g), "ok");
}

TEST(DspGraph, StripTextAndDocument) {
  EXPECT_EQ(Strip::track(3).text(), "Track(3)");
  EXPECT_EQ(Strip::bus(1).text(), "Bus(1)");
  EXPECT_EQ(Strip::master().text(), "Master");

  // This graph would not validate (most nodes are unconnected and the order is short), yet
  // graph_json still returns its text, so writing does not depend on validation.
  DspGraph g;
  g.sample_rate = 44100;
  g.nodes = {node(0, NodeKind::AudioClips{2}, 0, 2),
             node(1, NodeKind::Effect{Strip::track(2), 0, music::EffectSpec{"eq", {}, {}, 1.0, false, {}}}),
             node(2, NodeKind::Send{Strip::track(2), 1, -6.0, true}),
             node(3, NodeKind::Sum{Strip::bus(1)}), node(4, NodeKind::LatencyDelay{5}),
             node(5, NodeKind::Limiter{-1.0}), node(6, NodeKind::Output{})};
  g.edges = {{0, 1}};
  g.order = {0, 1};
  g.output = 6;
  g.total_latency = 5;
  // In the compact text each kind is an object tagged by "op", strips become kind and id objects,
  // the effect spec is written in full down to a zeroed span, and doubles keep a fractional part,
  // as in -6.0 and 1.0.
  EXPECT_EQ(
      graph_json(g, tonvel_base::JsonLayout::Compact),
      R"({"sample_rate":44100,"nodes":[)"
      R"({"id":0,"kind":{"op":"audio_clips","track":2},"channels_in":0,"channels_out":2,"latency":0,"total_latency":0},)"
      R"({"id":1,"kind":{"op":"effect","strip":{"kind":"track","id":2},"index":0,"spec":{"kind":"eq","params":{},"mix":1.0,"bypass":false,"span":{"file":0,"start":0,"end":0}}},"channels_in":2,"channels_out":2,"latency":0,"total_latency":0},)"
      R"({"id":2,"kind":{"op":"send","from":{"kind":"track","id":2},"to_bus":1,"gain_db":-6.0,"pre_fader":true},"channels_in":2,"channels_out":2,"latency":0,"total_latency":0},)"
      R"({"id":3,"kind":{"op":"sum","strip":{"kind":"bus","id":1}},"channels_in":2,"channels_out":2,"latency":0,"total_latency":0},)"
      R"({"id":4,"kind":{"op":"latency_delay","samples":5},"channels_in":2,"channels_out":2,"latency":0,"total_latency":0},)"
      R"({"id":5,"kind":{"op":"limiter","ceiling_db":-1.0},"channels_in":2,"channels_out":2,"latency":0,"total_latency":0},)"
      R"({"id":6,"kind":{"op":"output"},"channels_in":2,"channels_out":2,"latency":0,"total_latency":0}],)"
      R"("edges":[{"from":0,"to":1}],"order":[0,1],"output":6,"total_latency":5})");
}

}  // namespace
}  // namespace tonvel_ir::graph
