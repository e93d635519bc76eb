/*
 * Tests the patch diagram's layout, wires and drawing, the header and menu texts, and the patch
 * edit functions, all on small hand-built graphs. `default_graph_with_delay` has a delay reading
 * the later filter, and the filter reading itself on q, so that feedback wires show up. Layout
 * gives node positions. Wires and the display list are built from the graph together with that
 * layout, and the selected node changes the colours. Edits return new graphs, or new source text
 * for an added node. `patch_edits_allowed` decides whether edits may apply to the last compiled
 * text.
 */
#include <gtest/gtest.h>

#include "tonvel_design/testing/display_list_support.hpp"
#include "lab_fixtures.hpp"
#include "tonvel_design/core/tokens.hpp"
#include "tonvel_ui/core/design_names.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"
#include "tonvel_ui/core/instrument_lab/patch_diagram.hpp"
#include "tonvel_ui/core/instrument_lab/patch_edits.hpp"

namespace tonvel_ui::core {
namespace {

namespace labfx = lab_fixtures;
using td::test_support::ops_of;

PatchGraphNode graph_node(std::int64_t index, std::string name, std::string kind,
                          std::map<std::string, PatchInputValue> inputs = {}, std::string rate = "audio") {
  return PatchGraphNode{index, std::move(name), std::move(kind), std::move(inputs), std::move(rate)};
}

// The default patch graph as the compiler reads it back, with a delay fed
// by the filter after it.
PatchGraph default_graph_with_delay() {
  // Echo at index 2 reads tone at index 3, and tone's q reads tone itself. Node 3 is the output
  // and node 1 is the amplitude envelope.
  PatchGraph g;
  g.nodes = {graph_node(0, "osc", "saw", {{"freq", PatchInputValue::note("freq")}}),
             graph_node(1, "amp", "adsr", {}, "control"),
             graph_node(2, "echo", "delay", {{"in", PatchInputValue::node(3)}}),
             graph_node(3, "tone", "lowpass", {{"in", PatchInputValue::node(0)}, {"q", PatchInputValue::node(3)}})};
  g.output = 3;
  g.amp_envelope = 1;
  return g;
}

TEST(PatchDiagramLayout, BoxesInColumnsAndRows) {
  const PatchGraph g = default_graph_with_delay();
  const PatchDiagram d = PatchDiagram::layout(g);
  // Columns 0, 0, 0, 1: three boxes down the first column, one in the second.
  EXPECT_EQ(d.boxes, (std::vector<td::PointF>{{10, 10}, {10, 64}, {10, 118}, {160, 10}}));
  EXPECT_EQ(d.width, 2 * 150 + 20);
  EXPECT_EQ(d.height, 118 + 60);
  EXPECT_EQ(d.box(3), (td::RectF{160, 10, 116, 40}));
  EXPECT_EQ(d.node_at({170, 20}), 3);
  // x 126 is box 0's right edge (10 + 116) and counts as outside. The top-left corner of box 2, at
  // (10, 118), counts as inside.
  EXPECT_EQ(d.node_at({126, 20}), std::nullopt);
  EXPECT_EQ(d.node_at({10, 118}), 2);

  const PatchDiagram empty = PatchDiagram::layout(PatchGraph{});
  EXPECT_TRUE(empty.boxes.empty());
  // An empty graph still has one column's width and one row's height.
  EXPECT_EQ(empty.width, 170);
  EXPECT_EQ(empty.height, 60);
}

TEST(PatchDiagramWires, ForwardAndFeedbackCurves) {
  const PatchGraph g = default_graph_with_delay();
  const PatchDiagram d = PatchDiagram::layout(g);
  // One wire per node input: echo.in, tone.in and tone.q. Note inputs get no wire.
  const auto wires = patch_wires(g, d);
  ASSERT_EQ(wires.size(), 3u);
  // Forward: osc (10, 10) → tone (160, 10); the bend is at least 30.
  EXPECT_EQ(wires[1], (PatchWire{0, 3, "in", {126, 30}, {156, 30}, {130, 30}, {160, 30}, false}));
  // Feedback into the delay from the later filter: controls lowered by 40.
  const PatchWire& back = wires[0];
  EXPECT_EQ(back.source, 3);
  EXPECT_EQ(back.target, 2);
  EXPECT_TRUE(back.feedback);
  EXPECT_EQ(back.start, (td::PointF{276, 30}));
  EXPECT_EQ(back.end, (td::PointF{10, 138}));
  // Feedback controls sit half the horizontal span out, (276 − 10) / 2 = 133, and 40 lower.
  EXPECT_EQ(back.control1, (td::PointF{276 + 133, 70}));
  EXPECT_EQ(back.control2, (td::PointF{10 - 133, 178}));
  // A node reading itself loops under its own box.
  EXPECT_EQ(wires[2], (PatchWire{3, 3, "q", {276, 30}, {334, 70}, {102, 70}, {160, 30}, true}));
}

TEST(PatchDiagramWires, ColoursDashesAndLabels) {
  const PatchGraph g = default_graph_with_delay();
  const PatchDiagram d = PatchDiagram::layout(g);
  const td::Appearance light = td::Appearance::light;
  // Selection is node 0. Every wire shares width 1.2, a butt cap and a miter join.
  const auto strokes = ops_of<td::PathStrokeOp>(patch_diagram_display(g, d, 0, light));
  ASSERT_EQ(strokes.size(), 3u);
  for (const auto& s : strokes) {
    EXPECT_EQ(s.style.width, 1.2);
    EXPECT_EQ(s.style.cap, td::LineCap::butt);
    EXPECT_EQ(s.style.join, td::LineJoin::miter);
    EXPECT_EQ(s.style.miterLimit, 10);
  }
  // Feedback stays dashed bloom whatever is selected; a forward wire lights
  // when its source or target is selected.
  EXPECT_EQ(strokes[0].color, td::color(td::ColorToken::bloom, light));
  EXPECT_EQ(strokes[0].style.dashes, (std::vector<double>{4, 3}));
  EXPECT_EQ(strokes[1].color, td::color(td::ColorToken::accent, light));
  EXPECT_TRUE(strokes[1].style.dashes.empty());
  EXPECT_EQ(strokes[2].color, td::color(td::ColorToken::bloom, light));
  const auto unselected = ops_of<td::PathStrokeOp>(patch_diagram_display(g, d, 1, light));
  // With node 1 selected, the osc → tone wire drops to the grid colour.
  EXPECT_EQ(unselected[1].color, td::color(td::ColorToken::gridMajor, light));

  const auto labels = ops_of<td::AnchoredTextOp>(patch_diagram_display(g, d, std::nullopt, light));
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[1].text, "in");
  // One label per wire, naming the port. It sits 3 left of and 7 above the wire's end, anchored
  // trailing.
  EXPECT_EQ(labels[1].at, (td::PointF{157, 23}));
  EXPECT_EQ(labels[1].anchor, td::TextAnchor::trailingMid);
}

TEST(PatchDiagramBoxes, FillsBordersAndTexts) {
  const PatchGraph g = default_graph_with_delay();
  const PatchDiagram d = PatchDiagram::layout(g);
  const td::Appearance dark = td::Appearance::dark;
  const td::DisplayList list = patch_diagram_display(g, d, 0, dark);
  const auto fills = ops_of<td::FillOp>(list);
  const auto borders = ops_of<td::StrokeOp>(list);
  ASSERT_EQ(fills.size(), 4u);
  ASSERT_EQ(borders.size(), 4u);
  // One fill and one border per box. The output node, tone, is filled with accent at 25 % opacity
  // and the others with panel. The selected box has an accent border 2 wide, the amplitude
  // envelope a wave border 1 wide, and the rest hairline borders.
  EXPECT_EQ(fills[3].color, td::with_opacity(td::color(td::ColorToken::accent, dark), 0.25));
  EXPECT_EQ(fills[0].color, td::color(td::ColorToken::panel, dark));
  EXPECT_EQ(fills[0].shape.radius, 6);
  EXPECT_EQ(borders[0].color, td::color(td::ColorToken::accent, dark));
  EXPECT_EQ(borders[0].width, 2);
  EXPECT_EQ(borders[1].color, td::color(td::ColorToken::wave, dark));
  EXPECT_EQ(borders[1].width, 1);
  EXPECT_EQ(borders[2].color, td::color(td::ColorToken::hairline, dark));
  const auto texts = ops_of<td::TextOp>(list);
  // Two texts per box, name then kind, and control-rate nodes add "· ctl".
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[2].text, "amp");
  EXPECT_EQ(texts[3].text, "adsr \u00B7 ctl");
  EXPECT_EQ(patch_node_accessible_label(g, 3), "Node tone, lowpass, output");
  EXPECT_EQ(patch_node_accessible_label(g, 1), "Node amp, adsr");
}

TEST(PatchEdits, RemoveRenumbers) {
  PatchGraph g;
  g.nodes = {graph_node(0, "a", "saw"), graph_node(1, "b", "saw"),
             graph_node(2, "c", "lowpass", {{"in", PatchInputValue::node(3)}, {"q", PatchInputValue::node(0)}}),
             graph_node(3, "", "lowpass")};
  g.output = 3;
  g.amp_envelope = 0;
  // Removing node 1 shifts later indices down, so references and the output move from 3 to 2 while
  // node 0 keeps its references.
  const PatchGraph removed = remove_patch_node(g, 1);
  ASSERT_EQ(removed.nodes.size(), 3u);
  EXPECT_EQ(removed.output, 2);
  EXPECT_FALSE(removed.amp_envelope);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(removed.nodes[i].index, static_cast<std::int64_t>(i));
  EXPECT_EQ(removed.nodes[1].name, "c");
  EXPECT_EQ(removed.nodes[1].inputs.at("in"), PatchInputValue::node(2));
  EXPECT_EQ(removed.nodes[1].inputs.at("q"), PatchInputValue::node(0));
  // The unnamed node is written under its new index.
  EXPECT_EQ(removed.source_name(2), "n2");
  // An index past the end returns the graph unchanged.
  EXPECT_EQ(remove_patch_node(g, 9), g);
}

TEST(PatchEdits, AddNamesTheNodeClearOfTheGraphsNames) {
  PatchGraph g;
  g.nodes = {graph_node(0, "osc", "saw"), graph_node(1, "amp", "adsr"), graph_node(2, "tone", "lowpass")};
  // The new name is "n" plus the node count, moved on while that name is taken: "n3", then "n4".
  EXPECT_EQ(new_patch_node_name(g), "n3");
  g.nodes[1].name = "n3";
  EXPECT_EQ(new_patch_node_name(g), "n4");
}

TEST(PatchEdits, AddPlacesTheLineBeforeTheOutput) {
  PatchGraph g;
  g.nodes = {graph_node(0, "osc", "saw"), graph_node(1, "amp", "adsr"), graph_node(2, "tone", "lowpass")};
  const LabRegistry r = labfx::patch_registry();
  struct Case {
    const char* what;
    std::optional<std::string> text;
    const char* result;
  };
  const Case cases[] = {
      {"before the out line; blank lines dropped, space-only lines kept", "node a = saw()\n\n  \nout a\n\n",
       "node a = saw()\n  \nnode n3 = delay()\nout a"},
      {"before the last out line, found after trimming", "out a\n\t out b\nnode c = saw()",
       "out a\nnode n3 = delay()\n\t out b\nnode c = saw()"},
      {"output is no out line", "node a = saw()\noutput a", "node a = saw()\noutput a\nnode n3 = delay()"},
      {"a draft without text takes the graph's own source", std::nullopt,
       "node osc = saw()\nnode amp = adsr()\nnode tone = lowpass()\nnode n3 = delay()\nout osc"},
  };
  // The inserted line is "node <new name> = <kind>()". Empty lines are dropped, space-only lines
  // are kept, and without an "out" line the new line goes at the end.
  for (const Case& c : cases) EXPECT_EQ(add_patch_node(c.text, g, r, "delay"), c.result) << c.what;
}

TEST(PatchEdits, InputsAndOutput) {
  PatchGraph g = default_graph_with_delay();
  const PatchGraph set = with_patch_input(g, 0, "phase", PatchInputValue::constant(0.5));
  // Setting an input adds or overwrites it, nullopt removes it, and an index out of range leaves
  // the graph unchanged.
  EXPECT_EQ(set.nodes[0].inputs.at("phase"), PatchInputValue::constant(0.5));
  const PatchGraph cleared = with_patch_input(set, 0, "freq", std::nullopt);
  EXPECT_EQ(cleared.nodes[0].inputs.count("freq"), 0u);
  EXPECT_EQ(with_patch_input(g, 7, "x", PatchInputValue::constant(1)), g);
  EXPECT_EQ(with_patch_output(g, 0).output, 0);
  // Changing the output keeps the amplitude envelope.
  EXPECT_EQ(with_patch_output(g, 0).amp_envelope, 1);
}

TEST(PatchEdits, EditsOnlyOnTheCompiledText) {
  InstrumentDraft draft = fresh_draft(0, "patch");
  const std::string compiled(InstrumentSource::kDefaultPatchGraph);
  // Allowed only when both flags are true, a compiled text exists, and the draft's graph text is
  // absent or equals it exactly; here the compiled text is the default graph.
  EXPECT_TRUE(patch_edits_allowed(true, true, compiled, draft));
  EXPECT_FALSE(patch_edits_allowed(false, true, compiled, draft));
  EXPECT_FALSE(patch_edits_allowed(true, false, compiled, draft));
  EXPECT_FALSE(patch_edits_allowed(true, true, std::nullopt, draft));
  // A draft without text stands for the default graph.
  draft.graph.reset();
  EXPECT_TRUE(patch_edits_allowed(true, true, compiled, draft));
  // The composer typed on after the last compile.
  draft.graph = compiled + "\n";
  // A single trailing newline already counts as a different text.
  EXPECT_FALSE(patch_edits_allowed(true, true, compiled, draft));
}

TEST(PatchEditorTexts, SummaryMenuAndHeader) {
  PatchGraph g = default_graph_with_delay();
  // The summary gives the node count, the output's name and the amplitude envelope's name, or says
  // there is none.
  EXPECT_EQ(patch_summary_line(g), "4 nodes \u00B7 output: tone \u00B7 amplitude envelope: amp");
  g.amp_envelope.reset();
  EXPECT_EQ(patch_summary_line(g), "4 nodes \u00B7 output: tone \u00B7 no amplitude envelope (fixed release)");

  LabRegistry r = labfx::patch_registry();
  r.patch_nodes.push_back(labfx::node_kind("noise", "oscillators", {}));
  const auto sections = add_node_sections(r);
  // Sections group kinds by category and are ordered by title, Effects to Oscillators. Within a
  // section, kinds keep registry order, so saw comes before noise.
  ASSERT_EQ(sections.size(), 4u);
  EXPECT_EQ(sections[0].title, "Effects");
  EXPECT_EQ(sections[3].title, "Oscillators");
  ASSERT_EQ(sections[3].kinds.size(), 2u);
  EXPECT_EQ(sections[3].kinds[1]->kind, "noise");
  EXPECT_EQ(add_node_entry_title(*sections[3].kinds[0]), "Title of saw (saw)");

  g = default_graph_with_delay();
  const PatchNodeHeader osc = patch_node_header(g, 0, r);
  // The header title is the node name, a dash, and the kind's title. Osc may become the output but
  // cannot be removed, because tone reads it.
  EXPECT_EQ(osc.title, "osc \u2014 Title of saw");
  EXPECT_TRUE(osc.offers_output);
  EXPECT_TRUE(osc.output_enabled);
  EXPECT_FALSE(osc.remove_enabled);  // the filter reads it
  EXPECT_EQ(osc.remove_help, "Another node or the output reads this node: disconnect it first");
  const PatchNodeHeader amp = patch_node_header(g, 1, r);
  EXPECT_FALSE(amp.output_enabled);
  EXPECT_EQ(amp.output_help, "The output must be an audio-rate node");
  EXPECT_TRUE(amp.remove_enabled);
  EXPECT_EQ(amp.remove_help, "Remove this node");
  const PatchNodeHeader tone = patch_node_header(g, 3, r);
  // Tone already is the output, so it is not offered as output, and it cannot be removed.
  EXPECT_FALSE(tone.offers_output);
  EXPECT_FALSE(tone.remove_enabled);
  g.nodes[2].kind = "mystery";
  // An unregistered kind falls back to the kind itself in the title, with no menu entry.
  EXPECT_EQ(patch_node_header(g, 2, r).title, "echo \u2014 mystery");
  EXPECT_EQ(patch_node_header(g, 2, r).entry, nullptr);
}

}  // namespace
}  // namespace tonvel_ui::core
