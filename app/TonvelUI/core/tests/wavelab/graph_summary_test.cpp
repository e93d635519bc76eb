/*
 * Checks how GraphSummary::parse turns an exported processing graph, given as JSON text, into one
 * row per readable node. Each row carries the op, a detail naming its strip through an optional
 * timeline, its parameters, channels, latencies, and inputs gathered from the edges. Rows follow
 * the export's processing order when that order is readable, and several malformed exports give no
 * summary at all. graph_caption and graph_row_cells format the result, and the last test covers
 * engine_load_readouts. Most cases parse a one-node graph (id 7) and name strips against a
 * timeline of two tracks and one bus.
 */
#include "tonvel_ui/core/wavelab/graph_summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tonvel_bridge/timeline.hpp"
#include "tonvel_ui/core/wavelab/graph_engine_load.hpp"

namespace tonvel_ui::core {
namespace {

// Track 0 "Lead" (a SynthLead), track 1 "Drums" (audio, no instrument), bus
// 2 "Hall".
tonvel_bridge::Timeline graph_timeline() {
  tonvel_bridge::Timeline t;
  tonvel_bridge::TimelineTrack lead;
  lead.id = 0;
  lead.name = "Lead";
  lead.kind = "instrument";
  lead.instrument = "SynthLead";
  tonvel_bridge::TimelineTrack drums;
  drums.id = 1;
  drums.name = "Drums";
  drums.kind = "audio";
  t.tracks = {lead, drums};
  tonvel_bridge::TimelineBus hall;
  hall.id = 2;
  hall.name = "Hall";
  t.buses = {hall};
  return t;
}

// A graph with one node of `kind` (id 7) and nothing else.
std::string graph_one_node(const std::string& kind) {
  // The kind is spliced in as raw JSON without quotes, so each case supplies a whole JSON value.
  return R"({"sample_rate": 48000, "nodes": [{"id": 7, "kind": )" + kind + R"(}]})";
}

GraphNodeRow graph_only_row(const std::string& kind, const tonvel_bridge::Timeline* timeline) {
  auto summary = GraphSummary::parse(graph_one_node(kind), timeline);
  EXPECT_TRUE(summary);
  // Returning an empty row on failure lets each case's field checks report the mismatch instead of
  // dereferencing an absent summary.
  if (!summary || summary->nodes.size() != 1) return {};
  return summary->nodes.front();
}

TEST(GraphSummaryTest, EachOperationDescribesItsNode) {
  const auto timeline = graph_timeline();
  struct Case {
    const char* kind;
    const char* op;
    const char* detail;
    const char* parameters;
  };
  // Details name strips from the timeline and fall back to kind and number. An instrument track
  // missing from the timeline, or a strip without a kind, gets an empty detail. A missing gain or
  // sample count reads as 0, while a missing bus number is left blank. Effects list mix first,
  // default 1, then params sorted by name.
  const Case cases[] = {
      {R"({"op": "send", "from": {"kind": "track", "id": 0}, "to_bus": 2, "gain_db": -6, "pre_fader": true})", "send",
       "Lead \u2192 bus 2", "gain = -6 dB, pre-fader"},
      {R"({"op": "send", "from": {"kind": "track", "id": 0}, "gain_db": -6.0, "pre_fader": false})", "send",
       "Lead \u2192 bus ", "gain = -6 dB"},
      {R"({"op": "send", "from": {"kind": "bus", "id": 2}, "to_bus": 3})", "send", "Hall \u2192 bus 3", "gain = 0 dB"},
      {R"({"op": "effect", "strip": {"kind": "track", "id": 0}, "spec": {"kind": "eq", "params": {"b": 2, "a": 0.5}}})",
       "effect", "Lead \u00B7 eq", "mix = 1, a = 0.5, b = 2"},
      {R"({"op": "effect", "strip": {"kind": "bus", "id": 2},
          "spec": {"kind": "reverb", "preset": "hall", "mix": 0.2, "params": {"decay": 2.0}, "bypass": true}})",
       "effect", "Hall \u00B7 reverb hall", "mix = 0.2, decay = 2, bypassed"},
      // No "spec" at all reads as an empty one.
      {R"({"op": "effect", "strip": {"kind": "master"}})", "effect", "master \u00B7 ", "mix = 1"},
      {R"({"op": "instrument", "track": 0})", "instrument", "Lead \u00B7 SynthLead", ""},
      {R"({"op": "audio_clips", "track": 1})", "audio clips", "Drums \u00B7 audio", ""},
      {R"({"op": "instrument", "track": 9})", "instrument", "", ""},
      {R"({"op": "fader", "strip": {"kind": "track", "id": 9}})", "fader", "track 9", ""},
      {R"({"op": "sum", "strip": {"kind": "bus", "id": 5}})", "sum", "bus 5", ""},
      {R"({"op": "sum", "strip": {"kind": "track"}})", "sum", "track ", ""},
      {R"({"op": "fader", "strip": {"id": 2}})", "fader", "", ""},
      {R"({"op": "latency_delay", "samples": 128})", "latency delay", "", "128 samples"},
      {R"({"op": "latency_delay"})", "latency delay", "", "0 samples"},
      {R"({"op": "limiter", "ceiling_db": -1.0})", "limiter", "", "ceiling = -1 dB"},
      {R"({"op": "output", "strip": {"kind": "master"}})", "output", "", ""},
  };
  // Underscores in op names become spaces, as "audio clips" and "latency delay" show.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const GraphNodeRow row = graph_only_row(c.kind, &timeline);
    EXPECT_EQ(row.id, 7);
    EXPECT_EQ(row.op, c.op);
    EXPECT_EQ(row.detail, c.detail);
    EXPECT_EQ(row.parameters, c.parameters);
  }
}

TEST(GraphSummaryTest, WithoutATimelineStripsGoByNumber) {
  EXPECT_EQ(graph_only_row(R"({"op": "fader", "strip": {"kind": "track", "id": 0}})", nullptr).detail, "track 0");
  EXPECT_EQ(graph_only_row(R"({"op": "fader", "strip": {"kind": "bus", "id": 2}})", nullptr).detail, "bus 2");
  // Without a timeline an instrument has no name to show, so its detail is empty.
  EXPECT_EQ(graph_only_row(R"({"op": "instrument", "track": 0})", nullptr).detail, "");
}

TEST(GraphSummaryTest, ValuesTakeTheirPlainForm) {
  const GraphNodeRow row = graph_only_row(
      R"({"op": "effect", "strip": {"kind": "master"}, "spec": {"kind": "x", "mix": 1.0,
          "params": {"big": 6000.0, "flag": true, "name": "warm", "tiny": 0.25, "neg": -3, "none": null}}})",
      nullptr);
  // After mix, params sort by name in byte order, and values print plainly: 6000.0 as 6000,
  // strings unquoted, and true and null as words.
  EXPECT_EQ(row.parameters, "mix = 1, big = 6000, flag = true, name = warm, neg = -3, none = null, tiny = 0.25");
}

TEST(GraphSummaryTest, NodeFieldsAndInputs) {
  const auto summary = GraphSummary::parse(
      R"({"sample_rate": 44100, "total_latency": 240,
          "nodes": [{"id": 1, "kind": {"op": "sum"}, "channels_in": 2, "channels_out": 2.0,
                     "latency": 64, "total_latency": 240.0},
                    {"id": 2.0, "kind": {"op": "output"}, "latency": "3"}],
          "edges": [{"from": 5, "to": 1}, {"from": "x", "to": 1}, {"from": 3, "to": 1}, {"from": 1, "to": 2},
                    {"from": 4}],
          "order": [1, 2]})",
      nullptr);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->sample_rate, 44100);
  EXPECT_EQ(summary->total_latency, 240);
  // All five edges count, including one whose source is not an integer and one without a target.
  // Node 1's inputs keep only the integer sources 5 and 3, in edge order.
  EXPECT_EQ(summary->edges, 5);
  ASSERT_EQ(summary->nodes.size(), 2u);
  const GraphNodeRow& sum = summary->nodes[0];
  EXPECT_EQ(sum.channels, "2 \u2192 2");
  EXPECT_EQ(sum.latency, 64);
  EXPECT_EQ(sum.total_latency, 240);
  EXPECT_EQ(sum.inputs, (std::vector<std::int64_t>{5, 3}));
  const GraphNodeRow& out = summary->nodes[1];
  EXPECT_EQ(out.id, 2);
  // Missing channel counts read as 0, and a latency given as the string "3" is not taken, leaving
  // 0. The id 2.0 is read as 2.
  EXPECT_EQ(out.channels, "0 \u2192 0");
  EXPECT_EQ(out.latency, 0);
  EXPECT_EQ(out.inputs, (std::vector<std::int64_t>{1}));
  // The eight cells are id, op, detail, channels, inputs joined by comma and space, latency, total
  // latency and parameters.
  EXPECT_EQ(graph_row_cells(sum), (std::array<std::string, kGraphColumnCount>{
                                      "1", "sum", "", "2 \u2192 2", "5, 3", "64", "240", ""}));
}

TEST(GraphSummaryTest, UnreadableNodesAreLeftOutWhileTheirEdgesCount) {
  const auto summary = GraphSummary::parse(
      R"({"nodes": [{"id": 1, "kind": {"op": "sum"}}, {"id": 2}, {"id": "3", "kind": {"op": "sum"}},
                    {"id": 4, "kind": "sum"}, {"id": 5, "kind": {"op": 7}}, {"id": 6.5, "kind": {"op": "sum"}},
                    {"id": 8, "kind": {"op": "fader"}}],
          "edges": [{"from": 2, "to": 1}, {"from": 1, "to": 8}]})",
      nullptr);
  ASSERT_TRUE(summary);
  // Nodes are dropped for a missing kind, a string or fractional id, a kind that is not an object,
  // or an op that is not a string, leaving only ids 1 and 8.
  ASSERT_EQ(summary->nodes.size(), 2u);
  EXPECT_EQ(summary->nodes[0].id, 1);
  EXPECT_EQ(summary->nodes[1].id, 8);
  EXPECT_EQ(summary->edges, 2);
  // The input from the node left out is still listed.
  EXPECT_EQ(summary->nodes[0].inputs, (std::vector<std::int64_t>{2}));
  // No "sample_rate": 0 Hz and 0.00 ms.
  EXPECT_EQ(graph_caption(*summary),
            "2 nodes \u00B7 2 connections \u00B7 built for 0 Hz \u00B7 total latency 0 samples (0.00 ms) "
            "\u00B7 listed in processing order");
}

TEST(GraphSummaryTest, EdgesCountOnlyWhenAllAreObjects) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {R"("edges": [{"from": 1, "to": 2}, {"from": 2, "to": 3}])", 2},
      {R"("edges": [{"from": 1, "to": 2}, 5])", 0},
      {R"("edges": {"from": 1, "to": 2})", 0},
      {R"("edges": [])", 0},
      {R"("other": 1)", 0},
  };
  for (const auto& [edges, count] : cases) {
    SCOPED_TRACE(edges);
    const auto summary =
        GraphSummary::parse(std::string(R"({"nodes": [{"id": 2, "kind": {"op": "sum"}}], )") + edges + "}", nullptr);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->edges, count);
    // Edges that do not count feed nothing either.
    EXPECT_EQ(summary->nodes[0].inputs.size(), count == 0 ? 0u : 1u);
  }
}

TEST(GraphSummaryTest, RowsFollowTheProcessingOrder) {
  const std::string nodes =
      R"("nodes": [{"id": 10, "kind": {"op": "a"}}, {"id": 11, "kind": {"op": "b"}},
                   {"id": 12, "kind": {"op": "c"}}, {"id": 13, "kind": {"op": "d"}}])";
  const std::pair<const char*, std::vector<std::int64_t>> cases[] = {
      // Listed nodes first, by position; unlisted ones after, in node order.
      {R"([12, 10])", {12, 10, 11, 13}},
      {R"([13, 12, 11, 10])", {13, 12, 11, 10}},
      // A repeated id keeps its first position.
      {R"([11, 13, 11, 10, 12])", {11, 13, 10, 12}},
      // Whole numbers written as 2.0 are integers.
      {R"([13.0, 10])", {13, 10, 11, 12}},
      // Any element that is no integer: the order is ignored.
      {R"([13, "12", 10])", {10, 11, 12, 13}},
      {R"([13, 12.5])", {10, 11, 12, 13}},
      {R"("13")", {10, 11, 12, 13}},
  };
  for (const auto& [order, ids] : cases) {
    SCOPED_TRACE(order);
    const auto summary = GraphSummary::parse("{" + nodes + R"(, "order": )" + order + "}", nullptr);
    ASSERT_TRUE(summary);
    std::vector<std::int64_t> got;
    for (const auto& row : summary->nodes) got.push_back(row.id);
    EXPECT_EQ(got, ids);
  }
}

TEST(GraphSummaryTest, UnreadableExportsGiveNoSummary) {
  for (const char* text : {"", "null", R"({"error": "there is no compiled program"})", "{\"nodes\": [", "[]",
                           R"({"nodes": {}})", R"({"nodes": [{"id": 1, "kind": {"op": "sum"}}, 3]})"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(GraphSummary::parse(text, nullptr));
  }
  const auto empty = GraphSummary::parse(R"({"nodes": []})", nullptr);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->nodes.empty());
}

TEST(GraphSummaryTest, CaptionGivesTheLatencyInMilliseconds) {
  GraphSummary summary;
  summary.sample_rate = 48000;
  summary.total_latency = 240;
  summary.edges = 8;
  summary.nodes.resize(7);
  // 240 samples at 48000 Hz are 5.00 ms; the node count is the size of nodes, here seven default
  // rows.
  EXPECT_EQ(graph_caption(summary),
            "7 nodes \u00B7 8 connections \u00B7 built for 48000 Hz \u00B7 total latency 240 samples (5.00 ms) "
            "\u00B7 listed in processing order");
}

TEST(GraphEngineLoadTest, ReadoutsOnlyForTheOwnerAfterACallback) {
  tonvel_bridge::EngineStatistics stats;
  // No readouts when the first argument is false or no callback has run yet.
  EXPECT_FALSE(engine_load_readouts(true, stats));
  stats.callbacks = 1200;
  EXPECT_FALSE(engine_load_readouts(false, stats));

  stats.mean_micros = 412.4;
  stats.p50_micros = 400;
  stats.p95_micros = 850;
  stats.p99_micros = 1200;
  stats.max_micros = 2345;
  stats.overruns = 3;
  stats.active_voices = 4;
  stats.peak_voices = 9;
  stats.scrubbed_samples = 0;
  stats.clamped_samples = 17;
  const auto rows = engine_load_readouts(true, stats);
  ASSERT_TRUE(rows);
  // Times under a millisecond print as whole microseconds (412.4 as 412 µs), while 1200 and 2345
  // µs print as milliseconds with one decimal.
  EXPECT_EQ(*rows, (std::vector<EngineLoadReadout>{
                       {"Callbacks", "1200"},
                       {"Callback time mean", "412 \u00B5s"},
                       {"p50 / p95 / p99", "400 \u00B5s / 850 \u00B5s / 1.2 ms"},
                       {"Maximum", "2.3 ms"},
                       {"Missed deadlines", "3"},
                       {"Voices now / peak", "4 / 9"},
                       {"Scrubbed / clamped samples", "0 / 17"},
                   }));

  stats.mean_micros = std::numeric_limits<double>::quiet_NaN();
  stats.p95_micros = std::numeric_limits<double>::infinity();
  stats.max_micros = -std::numeric_limits<double>::infinity();
  const auto broken = engine_load_readouts(true, stats);
  ASSERT_TRUE(broken);
  // A NaN or infinite time prints as an en dash, even in its place inside the p50 / p95 / p99
  // line.
  EXPECT_EQ((*broken)[1].value, "\u2013");
  EXPECT_EQ((*broken)[2].value, "400 \u00B5s / \u2013 / 1.2 ms");
  EXPECT_EQ((*broken)[3].value, "\u2013");
}

}  // namespace
}  // namespace tonvel_ui::core
