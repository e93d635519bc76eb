/*
 * Checks how a patch instrument is read from program JSON into a PatchGraph, how nodes are named
 * and printed as source text, and how they are placed in layout columns. Each parse test builds
 * its JSON with patch_program, which wraps a node list in a program's first track. It then
 * compares the result with nodes made by patch_node_of. The naming, source and column tests build
 * graphs by hand, so the printing and layout code is checked apart from the parser.
 */
#include "tonvel_ui/core/instrument_lab/patch_graph.hpp"

#include <gtest/gtest.h>

#include "lab_fixtures.hpp"

namespace tonvel_ui::core {
namespace {

namespace labfx = lab_fixtures;

// A program whose first track is a patch instrument of these nodes.
std::string patch_program(const std::string& nodes, const std::string& output = "0", const std::string& extra = "") {
  // The output and the extra text are spliced in raw, so a test can pass an output that is not an
  // integer, such as "0.5" or a quoted "0". Any extra members must begin with a comma, as in `,
  // "amp_envelope": 1`.
  return R"({"tracks": [{"instrument": {"model": "patch", "patch": {"nodes": )" + nodes + R"(, "output": )" + output +
         extra + "}}}]}";
}

PatchGraphNode patch_node_of(std::int64_t index, std::string name, std::string kind,
                             std::map<std::string, PatchInputValue> inputs = {}) {
  // The rate is always "audio", which is what a parsed node has when its JSON gives audio or omits
  // the rate, so expected nodes compare equal with such parsed ones.
  return PatchGraphNode{index, std::move(name), std::move(kind), std::move(inputs), "audio"};
}

TEST(PatchGraphParse, NodesAndTheirInputs) {
  // One parse covers every conversion checked below: constant values of each JSON type, node
  // references that are fractional or not numbers, and entries whose source is unknown or missing.
  // The output 2 and the amplitude envelope 1 travel in the extra text.
  const auto graph = PatchGraph::parse(patch_program(
      R"([{"name": "osc", "kind": "saw", "rate": "audio", "inputs": {"freq": {"from": "note", "value": "pitch"}}},
          {"kind": "adsr", "rate": "control",
           "inputs": {"attack": {"from": "const", "value": 0.01}, "decay": {"from": "const"},
                      "sustain": {"from": "const", "value": true}, "release": {"from": "const", "value": "x"}}},
          {"name": "_hidden", "kind": "lowpass",
           "inputs": {"in": {"from": "node", "value": 0}, "q": {"from": "node", "value": 2.5},
                      "cutoff": {"from": "node", "value": true}, "drive": {"from": "node", "value": 2.0},
                      "x": {"from": "note"}, "y": {"from": "bus"}, "z": {}, "w": {"value": 1}}}])",
      "2", R"(, "amp_envelope": 1)"));
  ASSERT_TRUE(graph);
  ASSERT_EQ(graph->nodes.size(), 3u);
  EXPECT_EQ(graph->output, 2);
  EXPECT_EQ(graph->amp_envelope, 1);
  // The comparison covers the whole node: index, name, kind, inputs and rate.
  EXPECT_EQ(graph->nodes[0], patch_node_of(0, "osc", "saw", {{"freq", PatchInputValue::note("pitch")}}));
  // A missing name is "_" and the index; a missing rate is audio.
  EXPECT_EQ(graph->nodes[1].name, "_1");
  EXPECT_EQ(graph->nodes[1].rate, "control");
  // A constant without a value reads 0, true reads 1, and a string reads 0.
  EXPECT_EQ(graph->nodes[1].inputs,
            (std::map<std::string, PatchInputValue>{{"attack", PatchInputValue::constant(0.01)},
                                                    {"decay", PatchInputValue::constant(0)},
                                                    {"sustain", PatchInputValue::constant(1)},
                                                    {"release", PatchInputValue::constant(0)}}));
  // A "node" value that is not whole reads as node 0; a "note" without a
  // field reads "freq"; unknown sources and empty descriptions are dropped.
  EXPECT_EQ(graph->nodes[2].inputs, (std::map<std::string, PatchInputValue>{{"in", PatchInputValue::node(0)},
                                                                            {"q", PatchInputValue::node(0)},
                                                                            {"cutoff", PatchInputValue::node(0)},
                                                                            {"drive", PatchInputValue::node(2)},
                                                                            {"x", PatchInputValue::note("freq")}}));
  // The "_hidden" node gives no rate, so it falls back to audio like any other.
  EXPECT_EQ(graph->nodes[2].rate, "audio");
}

TEST(PatchGraphParse, OneInputThatIsNotAnObjectDropsAllOfTheNodesInputs) {
  // The "phase" entry is a bare number, and that alone empties the node's inputs. The node itself
  // is still kept, as it is when "inputs" is an array.
  const auto graph = PatchGraph::parse(
      patch_program(R"([{"kind": "saw", "inputs": {"freq": {"from": "note", "value": "freq"}, "phase": 0.5}}])"));
  ASSERT_TRUE(graph);
  EXPECT_TRUE(graph->nodes[0].inputs.empty());
  const auto listed = PatchGraph::parse(patch_program(R"([{"kind": "saw", "inputs": [1]}])"));
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->nodes[0].inputs.empty());
}

TEST(PatchGraphParse, NoReadablePatch) {
  const std::string one = R"([{"kind": "saw"}])";
  // None of these texts yields a patch: it may not be JSON or not an object, the output may be
  // past the one node, negative, fractional or a string, or the node list may be empty. Other
  // cases have a node that is not an object, no patch instrument on the first track, or a patch
  // without an output.
  const std::string cases[] = {
      "",
      "[]",
      "{",
      patch_program(one, "1"),
      patch_program(one, "-1"),
      patch_program(one, "0.5"),
      patch_program(one, "\"0\""),
      patch_program("[]", "0"),
      patch_program(R"([{"kind": "saw"}, 3])"),
      R"({"tracks": [{"instrument": {"model": "lute"}}, {"instrument": {"patch": {"nodes": [{}], "output": 0}}}]})",
      R"({"tracks": [{"instrument": {"patch": {"nodes": [{}]}}}]})",
      R"({"tracks": [3, {"instrument": {"patch": {"nodes": [{}], "output": 0}}}]})",
  };
  for (const std::string& text : cases) EXPECT_FALSE(PatchGraph::parse(text)) << text;
  // A whole float is an integer; an amplitude envelope of another type is none,
  // and one outside the list is kept.
  const auto graph = PatchGraph::parse(patch_program(one, "0.0", R"(, "amp_envelope": 7)"));
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph->amp_envelope, 7);
  // A string envelope reads as none, but the patch itself still parses, so the dereference is
  // sound.
  EXPECT_FALSE(PatchGraph::parse(patch_program(one, "0", R"(, "amp_envelope": "1")"))->amp_envelope);
}

TEST(PatchGraphNames, AnonymousNamesKeepClearOfNamedNodes) {
  PatchGraph graph;
  graph.nodes = {patch_node_of(0, "n1", "saw"), patch_node_of(1, "", "saw"), patch_node_of(2, "_2", "saw"),
                 patch_node_of(3, "n1_2", "saw"), patch_node_of(4, "osc", "saw")};
  EXPECT_EQ(graph.source_name(0), "n1");
  // The unnamed node 1 tries "n1", which node 0 holds, then "n1_2", which node 3 holds, and lands
  // on "n1_3".
  EXPECT_EQ(graph.source_name(1), "n1_3");
  // "_2" counts as anonymous, like the "_" names that parse gives to unnamed nodes, and "n2" is
  // free.
  EXPECT_EQ(graph.source_name(2), "n2");
  EXPECT_EQ(graph.source_name(4), "osc");
  // An index that names no node is still written, clear of named nodes.
  EXPECT_EQ(graph.source_name(7), "n7");
  EXPECT_EQ(graph.source_name(-1), "n-1");
  graph.nodes[4].name = "n9";
  // Once a node is named "n9", index 9's default name collides and moves on to the "_2" suffix.
  EXPECT_EQ(graph.source_name(9), "n9_2");
}

TEST(PatchGraphSource, RegistryPortsFirstThenOthersByName) {
  PatchGraph graph;
  graph.nodes = {patch_node_of(0, "osc", "saw", {{"freq", PatchInputValue::note("freq")}}),
                 patch_node_of(1, "", "lowpass",
                               {{"q", PatchInputValue::constant(1.2)},
                                {"in", PatchInputValue::node(0)},
                                {"cutoff", PatchInputValue::constant(1200)},
                                {"b", PatchInputValue::constant(0.005)},
                                {"a", PatchInputValue::node(1)}}),
                 patch_node_of(2, "env", "mystery", {{"time", PatchInputValue::constant(0.5)}}),
                 patch_node_of(3, "", "adsr", {})};
  graph.output = 1;
  graph.amp_envelope = 3;
  // Lowpass ports listed by the registry (in, cutoff, q) come first in the registry's order,
  // followed by a and b alphabetically. Only cutoff gets the Hz suffix. The unknown kind "mystery"
  // prints its one input as given. An empty input map prints empty parentheses, and the out line
  // uses the output node's written name.
  EXPECT_EQ(graph.source(labfx::patch_registry()),
            "node osc = saw(freq: note.freq)\n"
            "node n1 = lowpass(in: osc, cutoff: 1200Hz, q: 1.2, a: n1, b: 0.005)\n"
            "node env = mystery(time: 0.5)\n"
            "node n3 = adsr()\n"
            "out n1");
}

TEST(PatchGraphColumns, LongestForwardChain) {
  PatchGraph chain;
  chain.nodes = {patch_node_of(0, "osc", "saw"), patch_node_of(1, "amp", "adsr"),
                 patch_node_of(2, "tone", "lowpass", {{"in", PatchInputValue::node(0)}})};
  // A node with no node inputs sits in column 0. "tone" reads node 0, which sits in column 0, so
  // tone goes one column further, to column 1.
  EXPECT_EQ(chain.columns(), (std::vector<std::int64_t>{0, 0, 1}));

  // Feedback (itself, a later node) and references to no node do not count.
  PatchGraph loops;
  loops.nodes = {
      patch_node_of(0, "d", "delay", {{"in", PatchInputValue::node(2)}, {"time", PatchInputValue::node(0)}}),
      patch_node_of(1, "a", "lowpass", {{"in", PatchInputValue::node(-1)}, {"q", PatchInputValue::node(99)}}),
      patch_node_of(2, "b", "lowpass", {{"in", PatchInputValue::node(0)}, {"q", PatchInputValue::node(1)}}),
      patch_node_of(3, "c", "lowpass", {{"in", PatchInputValue::node(2)}, {"q", PatchInputValue::node(0)}})};
  // "d" reads a later node and itself, and "a" reads -1 and 99, so both stay in column 0. "b"
  // reads 0 and 1, both in column 0, so it lands in column 1. "c" reads b (column 1), so it lands
  // in column 2.
  EXPECT_EQ(loops.columns(), (std::vector<std::int64_t>{0, 0, 1, 2}));
  // An empty graph has no columns at all.
  EXPECT_TRUE(PatchGraph{}.columns().empty());
}

}  // namespace
}  // namespace tonvel_ui::core
