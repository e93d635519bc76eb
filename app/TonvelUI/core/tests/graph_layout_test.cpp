#include "tonvel_ui/core/graph_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "tonvel_ui/core/graph_order.hpp"

namespace tonvel_ui::core {
namespace {

using tonvel_design::core::RectF;

GraphNode layout_node(std::int64_t id, GraphNode::Kind kind = GraphNode::Kind("sum")) {
  GraphNode n;
  n.id = id;
  n.kind = std::move(kind);
  n.channels_out = 2;
  return n;
}

GraphNode::Kind track(std::int64_t t) {
  GraphNode::Kind k("instrument");
  k.track = t;
  return k;
}

GraphNode::Kind strip(std::string op, std::string kind, std::optional<std::int64_t> id) {
  GraphNode::Kind k(std::move(op));
  k.strip = GraphNode::Strip{std::move(kind), id};
  return k;
}

GraphDocument graph(std::vector<GraphNode> nodes, std::vector<GraphEdge> edges, std::vector<std::int64_t> order,
                    std::int64_t output) {
  return GraphDocument{48000, std::move(nodes), std::move(edges), std::move(order), output, 0};
}

// The row of a node's box.
double row_of(const GraphLayout& l, std::int64_t id) { return (l.frames.at(id).y - 20) / 60; }

TEST(GraphLayout, SizesAndPlacesTheWorkedExamples) {
  const GraphLayout empty = GraphLayout::make(graph({}, {}, {}, 7));
  EXPECT_TRUE(empty.frames.empty());
  EXPECT_TRUE(empty.columns.empty());
  EXPECT_EQ(empty.size, (LayoutSize{190, 20}));

  const GraphLayout one = GraphLayout::make(graph({layout_node(1)}, {}, {1}, 1));
  EXPECT_EQ(one.frames.at(1), (RectF{20, 20, 150, 46}));
  EXPECT_EQ(one.columns.at(1), 0);
  EXPECT_EQ(one.size, (LayoutSize{190, 86}));

  const GraphLayout chain = GraphLayout::make(graph({layout_node(1), layout_node(2), layout_node(3)}, {{1, 2}, {2, 3}}, {1, 2, 3}, 3));
  EXPECT_EQ(chain.frames.at(1), (RectF{20, 20, 150, 46}));
  EXPECT_EQ(chain.frames.at(2), (RectF{224, 20, 150, 46}));
  EXPECT_EQ(chain.frames.at(3), (RectF{428, 20, 150, 46}));
  EXPECT_EQ(chain.size, (LayoutSize{598, 86}));

  // Two sources into a sum into the output: the sum sits at the floor of
  // its sources' mean row.
  const GraphLayout sum = GraphLayout::make(graph({layout_node(1, track(0)), layout_node(2, track(1)), layout_node(3), layout_node(4)},
                                                  {{1, 3}, {2, 3}, {3, 4}}, {1, 2, 3, 4}, 4));
  EXPECT_EQ(row_of(sum, 1), 0);
  EXPECT_EQ(row_of(sum, 2), 1);
  EXPECT_EQ(sum.columns.at(3), 1);
  EXPECT_EQ(row_of(sum, 3), 0);
  EXPECT_EQ(sum.columns.at(4), 2);
  EXPECT_EQ(row_of(sum, 4), 0);
  EXPECT_EQ(sum.size, (LayoutSize{598, 146}));
}

TEST(GraphLayout, ColumnsFollowThePlacementOrder) {
  // A side branch longer than the path to the output: the output still ends
  // in the last column, beside the end of the branch.
  const GraphLayout branch = GraphLayout::make(
      graph({layout_node(1), layout_node(2), layout_node(3), layout_node(4), layout_node(5)}, {{1, 2}, {2, 3}, {3, 4}, {1, 5}}, {1, 2, 3, 4, 5}, 5));
  EXPECT_EQ(branch.columns.at(4), 3);
  EXPECT_EQ(branch.columns.at(5), 3);
  EXPECT_EQ(branch.size.width, 4 * 150 + 3 * 54 + 40);

  // An ordered id that is no node is skipped; a node the order leaves out
  // comes after the ordered ones, seeing only predecessors placed before it.
  const GraphLayout late = GraphLayout::make(graph({layout_node(1), layout_node(2), layout_node(3)}, {{3, 1}, {1, 2}}, {99, 1, 2}, 2));
  EXPECT_EQ(late.columns.at(1), 0);
  EXPECT_EQ(late.columns.at(2), 1);
  EXPECT_EQ(late.columns.at(3), 0);

  // Edges between ids that are no nodes change nothing.
  EXPECT_EQ(GraphLayout::make(graph({layout_node(1), layout_node(2)}, {{8, 9}, {9, 1}}, {1, 2}, 2)),
            GraphLayout::make(graph({layout_node(1), layout_node(2)}, {}, {1, 2}, 2)));

  // A cycle ends normally: the first placed node sees no placed predecessor.
  const GraphLayout cycle = GraphLayout::make(graph({layout_node(1), layout_node(2)}, {{1, 2}, {2, 1}}, {1, 2}, 2));
  EXPECT_EQ(cycle.columns.at(1), 0);
  EXPECT_EQ(cycle.columns.at(2), 1);

  // An output that names no node still moves nothing but itself.
  const GraphLayout nowhere = GraphLayout::make(graph({layout_node(1), layout_node(2)}, {{1, 2}}, {1, 2}, 42));
  EXPECT_FALSE(nowhere.columns.contains(42));
  EXPECT_EQ(nowhere.columns.at(2), 1);

  // Two nodes with one id are both placed; the later box stays.
  const GraphLayout twice = GraphLayout::make(graph({layout_node(1, track(0)), layout_node(1, track(1))}, {}, {1}, 9));
  EXPECT_EQ(twice.frames.size(), 1u);
  EXPECT_EQ(row_of(twice, 1), 1);
  EXPECT_EQ(twice.size.height, 20 + 2 * 60 - 14 + 20);
}

TEST(GraphLayout, OrdersAColumnByGroupThenId) {
  const GraphLayout l = GraphLayout::make(graph(
      {layout_node(5, track(10)), layout_node(4, track(2)), layout_node(9, strip("sum", "bus", 10)), layout_node(8, strip("sum", "bus", 2)),
       layout_node(7, GraphNode::Kind("output")), layout_node(6, GraphNode::Kind("latency_delay")), layout_node(3, track(2))},
      {}, {}, 100));
  // "" < bus 2 < bus 10 < master < track 2 (ids 3, 4) < track 10.
  for (auto [id, row] : std::vector<std::pair<std::int64_t, double>>{{6, 0}, {8, 1}, {9, 2}, {7, 3}, {3, 4}, {4, 5}, {5, 6}}) {
    EXPECT_EQ(row_of(l, id), row) << id;
  }
  // A node drops to the floor of its predecessors' mean row when that lies
  // below the slot under its neighbour.
  const GraphLayout drop = GraphLayout::make(graph({layout_node(1, track(0)), layout_node(2, track(1)), layout_node(3, track(2)),
                                                    layout_node(4, track(3)), layout_node(10), layout_node(11)},
                                                   {{1, 10}, {3, 11}, {4, 11}}, {1, 2, 3, 4, 10, 11}, 11));
  EXPECT_EQ(row_of(drop, 10), 0);
  EXPECT_EQ(row_of(drop, 11), 2);
}

TEST(GraphLayout, Groups) {
  GraphNode::Kind send("send");
  send.from = GraphNode::Strip{"bus", 2};
  const std::pair<GraphNode::Kind, std::string> cases[] = {
      {track(3), "track 3"},
      {strip("fader", "track", 1), "track 1"},
      {strip("sum", "bus", std::nullopt), "bus 0"},
      {strip("effect", "master", 4), "master"},
      {send, "bus 2"},
      {GraphNode::Kind("limiter"), "master"},
      {GraphNode::Kind("output"), "master"},
      {GraphNode::Kind("latency_delay"), ""},
  };
  for (const auto& [kind, text] : cases) EXPECT_EQ(group(layout_node(1, kind)), text) << kind.op;
}

TEST(GraphOrder, NaturalComparison) {
  const char* const ascending[] = {"", "bus 2", "bus 10", "Master", "master x", "track 1", "track 2", "track 10", "z"};
  for (std::size_t i = 0; i < std::size(ascending); ++i) {
    for (std::size_t j = 0; j < std::size(ascending); ++j) {
      const int c = natural_compare(ascending[i], ascending[j]);
      EXPECT_EQ(c < 0, i < j) << ascending[i] << " vs " << ascending[j];
      EXPECT_EQ(c > 0, i > j) << ascending[i] << " vs " << ascending[j];
    }
  }
  EXPECT_EQ(natural_compare("track 01", "track 1"), 0);
  EXPECT_EQ(natural_compare("MASTER", "master"), 0);
  // Alike in natural order, yet the column order still tells them apart.
  EXPECT_TRUE(column_before({1, "track 01", 5}, {1, "track 1", 2}));
  EXPECT_FALSE(column_before({1, "track 1", 2}, {1, "track 01", 5}));
}

// Random layered graphs as the engine builds them: edges follow the
// processing order and the output is the one sink everything reaches.
TEST(GraphLayout, RandomGraphsFlowLeftToRight) {
  std::mt19937 random(20261215);
  for (int round = 0; round < 300; ++round) {
    const int n = std::uniform_int_distribution<int>(1, 40)(random);
    std::vector<std::int64_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 100);
    std::shuffle(order.begin(), order.end(), random);
    const std::int64_t output = order.back();
    std::vector<GraphNode> nodes;
    const char* const groups[] = {"track", "bus", "master"};
    for (std::int64_t id : order) {
      nodes.push_back(layout_node(id, strip("sum", groups[std::uniform_int_distribution<int>(0, 2)(random)],
                                     std::uniform_int_distribution<int>(0, 12)(random))));
    }
    std::shuffle(nodes.begin(), nodes.end(), random);
    std::vector<GraphEdge> edges;
    for (int to = 1; to < n; ++to) {
      const int fan_in = std::uniform_int_distribution<int>(0, 3)(random);
      for (int k = 0; k < fan_in; ++k) {
        edges.push_back({order[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, to - 1)(random))],
                         order[static_cast<std::size_t>(to)]});
      }
    }
    // Every node but the output feeds something later.
    for (int from = 0; from + 1 < n; ++from) edges.push_back({order[static_cast<std::size_t>(from)], output});
    const GraphLayout l = GraphLayout::make(graph(nodes, edges, order, output));

    ASSERT_EQ(l.frames.size(), static_cast<std::size_t>(n));
    std::int64_t last = 0;
    for (const auto& [id, column] : l.columns) last = std::max(last, column);
    EXPECT_EQ(l.columns.at(output), last);
    for (const GraphEdge& e : edges) {
      EXPECT_LT(l.columns.at(e.from), l.columns.at(e.to));
      EXPECT_LT(l.frames.at(e.from).x + l.frames.at(e.from).w, l.frames.at(e.to).x);
    }
    for (const auto& [a, fa] : l.frames) {
      EXPECT_LE(fa.x + fa.w + 20, l.size.width);
      EXPECT_LE(fa.y + fa.h + 20, l.size.height);
      for (const auto& [b, fb] : l.frames) {
        if (a == b || fa.x != fb.x) continue;
        EXPECT_GE(std::abs(fa.y - fb.y), 60) << a << " and " << b << " overlap";
      }
    }
  }
}

}  // namespace
}  // namespace tonvel_ui::core
