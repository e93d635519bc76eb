/*
 * Tests GraphDocument::decode, which turns a JSON graph export into a sample rate, nodes, edges, a
 * processing order, an output id and latencies, or else returns an error text. The helpers
 * with_kind and kind_of place one node kind inside an otherwise fixed document, so each kind field
 * can be checked on its own. The cases cover a real exported fixture, optional kind fields that
 * stay absent unless given, snake_case or camelCase keys with extra keys ignored, and refusal of
 * wrong types, missing or null required fields, and numbers out of range.
 */
#include "tonvel_ui/core/graph_document.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tonvel_testing/temp_dir.hpp"

namespace tonvel_ui::core {
namespace {

// A document with one node whose kind is `kind` (a JSON object text).
std::string with_kind(const std::string& kind) {
  // The kind text is spliced between fixed fields, with node 4 as the only order entry and the
  // output, so the surrounding document is the same in every call.
  return R"({"sample_rate": 48000, "nodes": [{"id": 4, "kind": )" + kind +
         R"(, "channels_in": 2, "channels_out": 2, "latency": 0, "total_latency": 0}],
      "edges": [], "order": [4], "output": 4, "total_latency": 0})";
}

GraphNode::Kind kind_of(const std::string& kind) {
  auto doc = GraphDocument::decode(with_kind(kind));
  // On a decode failure this records a test failure naming the kind and the error text. It then
  // returns a default Kind so the caller's comparisons can still run.
  EXPECT_TRUE(doc) << kind << ": " << (doc ? "" : doc.error());
  return doc ? doc->nodes.at(0).kind : GraphNode::Kind();
}

// Reads the engine's exported fixture from the directory given by TONVEL_FIXTURES. The counts,
// output id and total latency pin that fixture's shape.
TEST(GraphDocument, DecodesTheEnginesExport) {
  const auto doc = GraphDocument::decode(tonvel_testing::read_file(TONVEL_FIXTURES "/compiler/first_light.graph.json"));
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(doc->sample_rate, 48000);
  EXPECT_EQ(doc->nodes.size(), 34u);
  EXPECT_EQ(doc->edges.size(), 38u);
  EXPECT_EQ(doc->output, 33);
  EXPECT_EQ(doc->total_latency, 240);
  // An effect keeps its type and bypass from "spec", not its parameters.
  const GraphNode& chorus = doc->nodes.at(4);
  EXPECT_EQ(chorus.kind.op, "effect");
  EXPECT_EQ(chorus.kind.strip, (GraphNode::Strip{"track", 0}));
  EXPECT_EQ(chorus.kind.index, 0);
  EXPECT_EQ(chorus.kind.effect_kind, "chorus");
  EXPECT_EQ(chorus.kind.effect_preset, std::nullopt);
  EXPECT_EQ(chorus.kind.bypass, false);
  // Node 7 is a send. Its source strip, target bus, gain and fader position come back typed, with
  // the gain read as -9.0.
  const GraphNode& send = doc->nodes.at(7);
  EXPECT_EQ(send.kind.from, (GraphNode::Strip{"track", 0}));
  EXPECT_EQ(send.kind.to_bus, 0);
  EXPECT_EQ(send.kind.gain_db, -9.0);
  EXPECT_EQ(send.kind.pre_fader, false);
  // The master strip carries no id, so the id stays nullopt rather than becoming 0.
  EXPECT_EQ(doc->nodes.at(0).kind.strip, (GraphNode::Strip{"master", std::nullopt}));
}

TEST(GraphDocument, KindFieldsAreAbsentUnlessGiven) {
  EXPECT_EQ(kind_of(R"({"op": "output"})"), GraphNode::Kind("output"));
  // An explicit null decodes the same as a missing key: the optional stays empty.
  EXPECT_EQ(kind_of(R"({"op": "send", "gain_db": null})").gain_db, std::nullopt);
  EXPECT_EQ(kind_of(R"({"op": "send", "gain_db": -6})").gain_db, -6.0);
  EXPECT_EQ(kind_of(R"({"op": "limiter", "ceiling_db": -1.5})").ceiling_db, -1.5);
  // A whole-number float such as 64.0 is accepted for an integer field and becomes 64, whereas a
  // fractional value like 1.5 is refused elsewhere.
  EXPECT_EQ(kind_of(R"({"op": "delay_line", "samples": 64.0})").samples, 64);
  // A "spec" that is no object leaves the effect fields absent.
  for (const char* spec : {"null", "3", "[]", "\"x\""}) {
    const auto k = kind_of(std::string(R"({"op": "effect", "spec": )") + spec + "}");
    EXPECT_EQ(k.effect_kind, std::nullopt) << spec;
    EXPECT_EQ(k.bypass, std::nullopt) << spec;
  }
  // The params and mix inside the spec are not kept. Without a preset or bypass key, those two
  // fields stay absent.
  const auto delay = kind_of(R"({"op": "effect", "spec": {"kind": "delay", "params": {"time": 0.5}, "mix": 1}})");
  EXPECT_EQ(delay.effect_kind, "delay");
  EXPECT_EQ(delay.effect_preset, std::nullopt);
  EXPECT_EQ(delay.bypass, std::nullopt);
  const auto hall = kind_of(R"({"op": "effect", "spec": {"kind": "reverb", "preset": "hall", "bypass": true}})");
  EXPECT_EQ(hall.effect_preset, "hall");
  EXPECT_EQ(hall.bypass, true);
}

TEST(GraphDocument, AcceptsEmptyGraphsCamelCaseAndExtraKeys) {
  const auto empty = GraphDocument::decode(
      R"({"sample_rate": 48000, "nodes": [], "edges": [], "order": [], "output": 0, "total_latency": 0})");
  ASSERT_TRUE(empty) << empty.error();
  // An empty graph compares equal to a document built field by field, so decoding adds nothing
  // beyond what was given.
  EXPECT_EQ(*empty, (GraphDocument{48000, {}, {}, {}, 0, 0}));
  // camelCase keys stand in for snake_case ones, and unknown keys such as label are ignored at
  // both levels. Edges, order and output may name ids that are no nodes.
  const auto camel = GraphDocument::decode(
      R"({"sampleRate": 44100, "nodes": [{"id": 1, "kind": {"op": "x", "label": "y"}, "channelsIn": 0,
          "channelsOut": 1, "latency": 2, "totalLatency": 3, "label": "z"}], "edges": [{"from": 1, "to": 9}],
          "order": [7], "output": 5, "totalLatency": 3, "label": "ignored"})");
  ASSERT_TRUE(camel) << camel.error();
  EXPECT_EQ(camel->sample_rate, 44100);
  EXPECT_EQ(camel->nodes.at(0).channels_out, 1);
  EXPECT_EQ(camel->nodes.at(0).total_latency, 3);
  EXPECT_EQ(camel->edges.at(0), (GraphEdge{1, 9}));
}

TEST(GraphDocument, RefusesWrongTypesAndMissingOrNullRequiredFields) {
  const char* const documents[] = {
      "null",
      "[]",
      "not json",
      R"({"sample_rate": 48000, "nodes": [], "edges": [], "output": 0, "total_latency": 0})",
      R"({"sample_rate": null, "nodes": [], "edges": [], "order": [], "output": 0, "total_latency": 0})",
      R"({"sample_rate": 48000, "nodes": [], "edges": [], "order": [], "output": 0.5, "total_latency": 0})",
      R"({"sample_rate": "48000", "nodes": [], "edges": [], "order": [], "output": 0, "total_latency": 0})",
      R"({"sample_rate": 48000, "nodes": {}, "edges": [], "order": [], "output": 0, "total_latency": 0})",
      R"({"sample_rate": 48000, "nodes": [], "edges": [{"from": 1}], "order": [], "output": 0, "total_latency": 0})",
      R"({"sample_rate": 48000, "nodes": [], "edges": [], "order": [1.5], "output": 0, "total_latency": 0})",
      R"({"sample_rate": 1e30, "nodes": [], "edges": [], "order": [], "output": 0, "total_latency": 0})",
  };
  // Each document must fail. The reasons are: not an object, not JSON, a missing order, a null or
  // string sample rate, a fractional output, nodes given as an object, an edge without to, a
  // fractional order entry, and a sample rate too large for an integer.
  for (const char* doc : documents) EXPECT_FALSE(GraphDocument::decode(doc)) << doc;
  const char* const kinds[] = {
      R"({"track": 1})",                                // no op
      R"({"op": null})",
      R"({"op": 5})",
      R"({"op": "send", "gain_db": "loud"})",
      R"({"op": "send", "pre_fader": 1})",
      R"({"op": "sum", "strip": {"id": 2}})",           // a strip needs its kind
      R"({"op": "sum", "strip": {"kind": "bus", "id": 1.5}})",
      R"({"op": "effect", "spec": {"kind": 5}})",
      R"({"op": "effect", "spec": {"bypass": "yes"}})",
      R"({"op": "instrument", "track": 9223372036854775808})",
  };
  // The last kind's track is 2^63, one past the largest int64, so integer fields refuse an
  // overflowing value.
  for (const char* kind : kinds) EXPECT_FALSE(GraphDocument::decode(with_kind(kind))) << kind;
  // A node field of the wrong type fails the node.
  EXPECT_FALSE(GraphDocument::decode(
      R"({"sample_rate": 48000, "nodes": [{"id": 1, "kind": {"op": "x"}, "channels_in": 0, "channels_out": 2,
          "latency": 1.5, "total_latency": 0}], "edges": [], "order": [], "output": 0, "total_latency": 0})"));
}

}  // namespace
}  // namespace tonvel_ui::core
