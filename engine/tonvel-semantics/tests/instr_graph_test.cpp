// Signal graphs of patch instruments: the nodes, inputs, rates, output and
// amplitude envelope they give, and every way a graph is refused.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "instr_fixture.hpp"
#include "instr/graph.hpp"
#include "instr/resolver.hpp"

namespace tonvel_semantics::testing {
namespace {

namespace ast = tonvel_parser::ast;

// Wraps graph lines in a patch instrument named Voice, the name that every run resolves.
std::string graph_source(const std::string& lines) {
  return "instrument Voice {\n    model patch\n    graph {\n" + lines + "\n    }\n}\n";
}

// Result of resolving Voice: the spec if there is one, its diagnostics, whether the analysis was
// stopped, and a comparison text.
struct GraphOutcome {
  std::string text;  // the patch as JSON, or the diagnostics
  std::vector<tonvel_ir::diag::Diagnostic> diagnostics;
  std::shared_ptr<const tonvel_ir::music::InstrumentSpec> spec;
  // Read from the analysis after resolution; the node-limit tests expect it to be true.
  bool stopped = false;
};

// Each run builds a new session, so a per-run limit or another registry, such as the one with sub,
// affects only that run.
GraphOutcome run_graph(const std::string& lines, Limits limits = {},
                       std::shared_ptr<const reg::Registry> registry = shared_test_registry()) {
  InstrSession s(graph_source(lines), std::move(registry), limits);
  GraphOutcome o;
  o.spec = s.instruments().resolve(ast::Ident{"Voice", {}});
  o.diagnostics = s.a().diagnostics();
  o.stopped = s.a().stopped();
  // With a patch, the text is its JSON, followed by " | " and the diagnostics when warnings were
  // left. Without a spec, or without a patch, only the diagnostic lines remain.
  if (o.spec && o.spec->patch) {
    o.text = patch_json(*o.spec->patch).dump();
    if (!o.diagnostics.empty()) o.text += " | " + diag_text(o.diagnostics);
  } else {
    o.text = diag_text(o.diagnostics);
  }
  return o;
}

// One row: the graph lines and the exact comparison text.
struct GraphCase {
  std::string lines;
  std::string expect;
};

// Named lines keep their names, and an unnamed product is called _ plus its index (_3). A mul is
// audio rate when any operand is audio. amp_envelope is 1 because the output multiplies by the
// adsr at index 1.
TEST(InstrGraph, WorkedExample) {
  auto o = run_graph(
      "node osc = saw(freq: note.freq)\n"
      "node amp = adsr(attack: 5ms, decay: 200ms, sustain: 0.6, release: 300ms)\n"
      "node tone = lowpass(in: osc, cutoff: 1200Hz, q: 1.2)\n"
      "out tone * amp");
  EXPECT_EQ(o.text,
            R"({"nodes":[)"
            R"({"name":"osc","kind":"saw","inputs":{"freq":{"note":"freq"}},"rate":"audio"},)"
            R"({"name":"amp","kind":"adsr","inputs":{"attack":0.005,"decay":0.2,"release":0.3,"sustain":0.6},"rate":"control"},)"
            R"({"name":"tone","kind":"lowpass","inputs":{"cutoff":1200.0,"in":{"node":0},"q":1.2},"rate":"audio"},)"
            R"({"name":"_3","kind":"mul","inputs":{"a":{"node":2},"b":{"node":1}},"rate":"audio"}],)"
            R"("output":3,"amp_envelope":1})");
  ASSERT_NE(o.spec, nullptr);
  EXPECT_EQ(o.spec->name, "Voice");
  EXPECT_EQ(o.spec->model, "patch");
}

// Constant subexpressions fold before any node is made, but osc * 0.5 * 2 groups left to right, so
// each step multiplies a signal and makes its own node. Dividing by 4 becomes a mul by 0.25, and
// both negation and subtraction multiply by -1. Node inputs appear in key order, and unnamed
// inline calls are called _ plus their index.
TEST(InstrGraph, Shapes) {
  const std::vector<GraphCase> cases = {
      {"node osc = sine(freq: note.freq)\nout osc",
       R"({"nodes":[{"name":"osc","kind":"sine","inputs":{"freq":{"note":"freq"}},"rate":"audio"}],"output":0,"amp_envelope":null})"},
      // Constants fold: the parenthesised product is one constant...
      {"node osc = sine(freq: note.freq)\nout osc * (0.5 * 2)",
       R"({"nodes":[{"name":"osc","kind":"sine","inputs":{"freq":{"note":"freq"}},"rate":"audio"},{"name":"_1","kind":"mul","inputs":{"a":{"node":0},"b":1.0},"rate":"audio"}],"output":1,"amp_envelope":null})"},
      // ... while a signal times 0.5 times 2 makes two mul nodes.
      {"node osc = sine(freq: note.freq)\nout osc * 0.5 * 2",
       R"({"nodes":[{"name":"osc","kind":"sine","inputs":{"freq":{"note":"freq"}},"rate":"audio"},{"name":"_1","kind":"mul","inputs":{"a":{"node":0},"b":0.5},"rate":"audio"},{"name":"_2","kind":"mul","inputs":{"a":{"node":1},"b":2.0},"rate":"audio"}],"output":2,"amp_envelope":null})"},
      // Without a registry sub, a - b is a + (b * -1).
      {"node a = sine(freq: note.freq)\nnode b = saw(freq: 2Hz)\nout a - b",
       R"({"nodes":[{"name":"a","kind":"sine","inputs":{"freq":{"note":"freq"}},"rate":"audio"},{"name":"b","kind":"saw","inputs":{"freq":2.0},"rate":"audio"},{"name":"_2","kind":"mul","inputs":{"a":{"node":1},"b":-1.0},"rate":"audio"},{"name":"_3","kind":"add","inputs":{"a":{"node":0},"b":{"node":2}},"rate":"audio"}],"output":3,"amp_envelope":null})"},
      {"node osc = sine(freq: note.freq)\nout osc / 4",
       R"({"nodes":[{"name":"osc","kind":"sine","inputs":{"freq":{"note":"freq"}},"rate":"audio"},{"name":"_1","kind":"mul","inputs":{"a":{"node":0},"b":0.25},"rate":"audio"}],"output":1,"amp_envelope":null})"},
      {"node osc = sine(freq: note.freq)\nout -osc",
       R"({"nodes":[{"name":"osc","kind":"sine","inputs":{"freq":{"note":"freq"}},"rate":"audio"},{"name":"_1","kind":"mul","inputs":{"a":{"node":0},"b":-1.0},"rate":"audio"}],"output":1,"amp_envelope":null})"},
      // A line that is a product takes the line's name; arithmetic on note
      // values and control signals stays at control rate until an audio
      // signal joins.
      {"node f = note.freq * 2\nnode osc = sine(freq: f)\nout osc",
       R"({"nodes":[{"name":"f","kind":"mul","inputs":{"a":{"note":"freq"},"b":2.0},"rate":"control"},{"name":"osc","kind":"sine","inputs":{"freq":{"node":0}},"rate":"audio"}],"output":1,"amp_envelope":null})"},
      {"node osc = sine(freq: note.freq)\nout osc * lfo(rate: 5Hz)",
       R"({"nodes":[{"name":"osc","kind":"sine","inputs":{"freq":{"note":"freq"}},"rate":"audio"},{"name":"_1","kind":"lfo","inputs":{"rate":5.0},"rate":"control"},{"name":"_2","kind":"mul","inputs":{"a":{"node":0},"b":{"node":1}},"rate":"audio"}],"output":2,"amp_envelope":null})"},
      // A constant line makes no node; a port naming it gets the number as
      // written, without the port's conversion.
      {"node f = 440Hz\nnode osc = sine(freq: f)\nout osc",
       R"({"nodes":[{"name":"osc","kind":"sine","inputs":{"freq":440.0},"rate":"audio"}],"output":0,"amp_envelope":null})"},
      // Names may refer to lines further down, and alias each other.
      {"node o = osc\nnode osc = sine(freq: note.freq)\nout o",
       R"({"nodes":[{"name":"osc","kind":"sine","inputs":{"freq":{"note":"freq"}},"rate":"audio"}],"output":0,"amp_envelope":null})"},
      // A delay's input may read a later node: the feedback loop is causal.
      {"node d = delay(in: fb, time: 10ms, max: 1s)\nnode fb = lowpass(in: d, cutoff: 2kHz)\n"
       "out fb",
       R"({"nodes":[{"name":"d","kind":"delay","inputs":{"in":{"node":1},"max":1.0,"time":0.01},"rate":"audio"},{"name":"fb","kind":"lowpass","inputs":{"cutoff":2000.0,"in":{"node":0}},"rate":"audio"}],"output":1,"amp_envelope":null})"},
      // The envelope is found through mul nodes.
      {"node osc = saw(freq: note.freq)\nnode env = adsr(release: 1s)\nout osc * 0.5 * env",
       R"({"nodes":[{"name":"osc","kind":"saw","inputs":{"freq":{"note":"freq"}},"rate":"audio"},{"name":"env","kind":"adsr","inputs":{"release":1.0},"rate":"control"},{"name":"_2","kind":"mul","inputs":{"a":{"node":0},"b":0.5},"rate":"audio"},{"name":"_3","kind":"mul","inputs":{"a":{"node":2},"b":{"node":1}},"rate":"audio"}],"output":3,"amp_envelope":1})"},
      // Positional arguments fill the ports in order.
      {"out saw(note.freq, 0.5)",
       R"({"nodes":[{"name":"_0","kind":"saw","inputs":{"amp":0.5,"freq":{"note":"freq"}},"rate":"audio"}],"output":0,"amp_envelope":null})"},
      // Constants given to math are not range-checked as ports.
      {"node osc = sine(freq: note.freq)\nout osc * linear(0dB) + 2 * note.velocity",
       R"({"nodes":[{"name":"osc","kind":"sine","inputs":{"freq":{"note":"freq"}},"rate":"audio"},{"name":"_1","kind":"mul","inputs":{"a":{"node":0},"b":1.0},"rate":"audio"},{"name":"_2","kind":"mul","inputs":{"a":2.0,"b":{"note":"velocity"}},"rate":"control"},{"name":"_3","kind":"add","inputs":{"a":{"node":1},"b":{"node":2}},"rate":"audio"}],"output":3,"amp_envelope":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_graph(c.lines).text, c.expect) << c.lines;
}

// Names are fixed when a node is made, while indices are renumbered after pruning. The mul for
// note.freq * 2 was made at index 1 as _1; once spare at 0 is removed it sits at 0 but keeps the
// name _1, and osc moves from 2 to 1.
TEST(InstrGraph, UnreachableNodesArePrunedAndRenumbered) {
  auto o = run_graph(
      "node spare = sine(freq: 3Hz)\n"
      "node osc = saw(freq: note.freq * 2)\n"
      "node unused = lowpass(in: spare)\n"
      "out osc");
  EXPECT_EQ(
      o.text,
      R"({"nodes":[{"name":"_1","kind":"mul","inputs":{"a":{"note":"freq"},"b":2.0},"rate":"control"},{"name":"osc","kind":"saw","inputs":{"freq":{"node":0}},"rate":"audio"}],"output":1,"amp_envelope":null})"
      " | G5011 node 'spare' does not reach the output; it is not part of the instrument\n"
      "G5011 node 'unused' does not reach the output; it is not part of the instrument");
  ASSERT_EQ(o.diagnostics.size(), 2u);
  // Unreachable nodes are warnings, so the spec is still produced and the JSON comes before " | ".
  EXPECT_EQ(o.diagnostics[0].severity, tonvel_ir::diag::Severity::Warning);
}

// The rows cover outputs that are constant, note values or control rate; unsupported operators and
// expressions; names that only alias each other; forward reads that do not go into a delay's in
// port; duplicate and reserved names; arity and port misuse; constant-only ports; and unit and
// range checks. The last row shows that only the first problem of a graph is reported.
TEST(InstrGraph, Problems) {
  const std::vector<GraphCase> cases = {
      {"out 440Hz",
       "G5007 the graph output must be an audio signal, not a constant or a note value"},
      {"out note.freq",
       "G5007 the graph output must be an audio signal, not a constant or a note value"},
      {"node c = 3\nout c",
       "G5007 the graph output must be an audio signal, not a constant or a note value"},
      {"out lfo(rate: 5Hz)",
       "G5007 the graph output '_0' is a control signal; the output must be audio rate"},
      {"node env = adsr()\nout env * 0.5",
       "G5007 the graph output '_1' is a control signal; the output must be audio rate"},
      {"node osc = sine(freq: note.freq)\nout osc / 0", "T3007 division by zero"},
      {"node osc = sine(freq: note.freq)\nout osc / osc",
       "G5005 dividing by a signal is not supported in a graph"},
      {"node osc = sine(freq: note.freq)\nout osc % 2",
       "G5006 operator '%' is not available between signals"},
      {"node osc = sine(freq: note.freq)\nout osc > 2",
       "G5006 operator '>' is not available between signals"},
      {"node osc = sine(freq: note.freq)\nout [osc]",
       "G5006 this expression cannot be used with signals"},
      {"node osc = sine(freq: note.freq)\nout not osc",
       "G5006 this expression cannot be used with signals"},
      {"node osc = sine(freq: note.freq)\nout osc * \"loud\"",
       "T3001 a String cannot be used as a signal value"},
      {"node a = b\nnode b = a\nout a",
       "G5002 the output refers to nodes that only refer to each other"},
      {"node a = b\nnode b = a\nout sine(freq: a)",
       "G5002 node '_0' port 'freq' refers to nodes that only refer to each other"},
      {"node x = lowpass(in: y)\nnode y = saw(freq: note.freq)\nout x",
       "G5002 node 'x' reads 'y', which is computed later: a loop is only causal through a "
       "delay"},
      {"node x = delay(time: y)\nnode y = saw(freq: note.freq)\nout x",
       "G5002 node 'x' reads 'y', which is computed later: a loop is only causal through a "
       "delay"},
      {"node osc = sine(freq: note.freq)\nnode osc = saw(freq: note.freq)\nout osc",
       "G5009 node 'osc' is defined twice"},
      {"node note = sine(freq: 3Hz)\nout note",
       "G5009 'note' is reserved inside a graph (note.freq, note.velocity, note.gate, "
       "note.pitch, note.time)"},
      {"node osc = sine(freq: note.freq)", "G5003 the graph has no output"},
      {"out sine(note.freq, 2)", "S2005 node 'sine' has 1 ports"},
      {"out sine(note.freq, freq: 2Hz)", "S2005 port 'freq' is given twice"},
      {"out wavetable(freq: note.freq, shape: note.gate)",
       "G5008 port 'shape' of node 'wavetable' only accepts a constant"},
      {"node sh = 1\nout wavetable(freq: note.freq, shape: sh)",
       "G5008 port 'shape' of node 'wavetable' only accepts a constant"},
      {"out wavetable(freq: note.freq, shape: 1.5)",
       "T3006 port 'shape' of node 'wavetable' expects an integer, found 1.5"},
      {"out sine(freq: 30kHz)",
       "T3005 port 'freq' of node 'sine' = 30000Hz is outside [0Hz, 20000Hz]"},
      {"out sine(freq: 440)",
       "T3006 port 'freq' of node 'sine' expects a frequency (Hz, kHz), found Number (440)"},
      {"out sien(freq: note.freq)", "S2026 unknown patch node 'sien'"},
      {"out sine(frq: note.freq)", "S2026 unknown port of node 'sine' 'frq'"},
      {"out sine(freq: note.frq)", "T3013 unknown note value 'frq'"},
      // A call of a built-in with a signal argument is read as a node call.
      {"node osc = sine(freq: note.freq)\nout max(osc, 1)", "S2026 unknown patch node 'max'"},
      // A graph stops at its first problem.
      {"node a = sien(freq: 1Hz)\nnode b = saw(frq: 1Hz)\nout a",
       "S2026 unknown patch node 'sien'"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_graph(c.lines).text, c.expect) << c.lines;
}

TEST(InstrGraph, HelpTextsRelatedLocationsAndPlaces) {
  const std::string lines =
      "node osc = sine(freq: note.freq)\nnode osc = saw(freq: note.freq)\nout osc";
  // Resolution runs here only for the diagnostics it leaves in the analysis.
  InstrSession s(graph_source(lines), shared_test_registry());
  s.instruments().resolve(ast::Ident{"Voice", {}});
  const auto& d = s.a().diagnostics();
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].related.size(), 1u);
  EXPECT_EQ(d[0].related[0].message, "first defined here");
  EXPECT_EQ(s.text_at(d[0].related[0].span), "osc");
  // The related location points at the first osc, which lies before the second definition that the
  // diagnostic itself points at.
  EXPECT_LT(d[0].related[0].span.start, d[0].span.start);

  struct H {
    std::string lines;
    std::string help;
    std::string at;  // source text under the diagnostic's span
  };
  const std::vector<H> cases = {
      {"out note.freq", "for example: out osc * env", "note.freq"},
      {"out lfo(rate: 1Hz)", "multiply an oscillator or a filter by it", "lfo(rate: 1Hz)"},
      {"node o = sine(freq: note.freq)\nout o / o",
       "multiply by a signal instead, or divide by a constant", "o / o"},
      {"node o = sine(freq: note.freq)\nout o % 2", "signals combine with + - * and / by a constant",
       "o % 2"},
      {"node o = sine(freq: note.freq)\nout [o]",
       "inside a graph use node calls, node names, note.freq and + - * /", "[o]"},
      {"node x = lowpass(in: y)\nnode y = saw(freq: note.freq)\nout x",
       "route the feedback through delay(in: …), or define the node before using it",
       "node x = lowpass(in: y)"},
      {"node o = sine(freq: note.freq)", "end the graph with: out <signal>", ""},
      {"out sine(freq: note.fre)", "did you mean 'freq'?", "fre"},
      {"out sine(freq: 440)", "add the unit: 440Hz", "440"},
  };
  for (const auto& c : cases) {
    InstrSession t(graph_source(c.lines), shared_test_registry());
    t.instruments().resolve(ast::Ident{"Voice", {}});
    ASSERT_EQ(t.a().diagnostics().size(), 1u) << c.lines;
    const auto& x = t.a().diagnostics()[0];
    EXPECT_EQ(x.suggestion.value_or(""), c.help) << c.lines;
    // An empty expected text skips the span check, as for a graph that lacks an output and so has
    // no expression to point at.
    if (!c.at.empty()) {
      EXPECT_EQ(t.text_at(x.span), c.at) << c.lines;
    }
  }
}

// A graph under another model refuses the whole instrument: resolve returns null, and rfind at 0
// confirms that the diagnostic's span begins at the graph block.
TEST(InstrGraph, GraphNeedsThePatchModel) {
  InstrSession s("instrument Voice {\n    model synth\n    graph {\n        out sine(freq: note.freq)\n"
                 "    }\n}\n",
                 shared_test_registry());
  EXPECT_EQ(s.instruments().resolve(ast::Ident{"Voice", {}}), nullptr);
  ASSERT_EQ(s.a().diagnostics().size(), 1u);
  const auto& d = s.a().diagnostics()[0];
  EXPECT_EQ(tonvel_testing::code_and_message(d),
            "G5004 a graph needs `model patch`; this instrument uses 'synth'");
  EXPECT_EQ(d.suggestion, "write: model patch");
  EXPECT_EQ(s.text_at(d.span).rfind("graph {", 0), 0u);
}

// Beta's own graph replaces Alpha's, so its first node is sine; Gamma declares no graph and
// inherits Alpha's saw.
TEST(InstrGraph, DerivedGraphReplacesTheBaseGraph) {
  InstrSession s("instrument Alpha {\n    model patch\n    graph {\n        out saw(freq: note.freq)\n"
                 "    }\n}\ninstrument Beta: Alpha {\n    graph {\n        out sine(freq: 2Hz)\n    }\n}\n"
                 "instrument Gamma: Alpha {\n}\n",
                 shared_test_registry());
  auto b = s.instruments().resolve(ast::Ident{"Beta", {}});
  auto c = s.instruments().resolve(ast::Ident{"Gamma", {}});
  ASSERT_TRUE(b && c) << diag_text(s.a().diagnostics());
  EXPECT_EQ(b->patch->nodes.at(0).kind, "sine");
  EXPECT_EQ(c->patch->nodes.at(0).kind, "saw");
}

// With max_graph_nodes at 3, o * 2 * 3 makes the sine and two mul nodes and passes; one more
// factor makes 4 nodes, which reports Q6007 and sets stopped on the analysis.
TEST(InstrGraph, NodeLimitAbortsTheAnalysis) {
  Limits limits;
  limits.max_graph_nodes = 3;
  auto at = run_graph("node o = sine(freq: note.freq)\nout o * 2 * 3", limits);
  EXPECT_TRUE(at.diagnostics.empty()) << at.text;
  auto over = run_graph("node o = sine(freq: note.freq)\nout o * 2 * 3 * 4", limits);
  EXPECT_EQ(over.text, "Q6007 the graph has 4 nodes; the limit is 3");
  EXPECT_TRUE(over.stopped);
}

TEST(InstrGraph, DefaultNodeLimit) {
  // 4097 nodes: one oscillator and 4096 products, written as one line each
  // so that no expression nests deeply.
  std::string lines = "node n0 = sine(freq: note.freq)\n";
  // Each line n{i} = n{i-1} * 2 adds one mul node reading the previous line, so the chain ends at
  // n4096 with 4097 nodes, one over the default limit.
  for (int i = 1; i <= 4096; ++i) lines += fmt::format("node n{} = n{} * 2\n", i, i - 1);
  auto over = run_graph(lines + "out n4096");
  EXPECT_EQ(over.text, "Q6007 the graph has 4097 nodes; the limit is 4096");
  EXPECT_TRUE(over.stopped);
}

// A Gain is a level, not a factor: signals refuse it as numbers do.
TEST(InstrGraph, GainOperandsAreRefused) {
  const std::vector<GraphCase> cases = {
      {"node osc = sine(freq: note.freq)\nout osc * -6dB",
       "T3006 cannot apply '*' to Signal and Gain"},
      {"node osc = sine(freq: note.freq)\nout -6dB * osc",
       "T3006 cannot apply '*' to Gain and Signal"},
      {"node osc = sine(freq: note.freq)\nout osc + 3dB",
       "T3006 cannot apply '+' to Signal and Gain"},
      {"node osc = sine(freq: note.freq)\nout osc / 2dB",
       "T3006 cannot apply '/' to Signal and Gain"},
  };
  for (const auto& c : cases) {
    auto o = run_graph(c.lines);
    EXPECT_EQ(o.text, c.expect) << c.lines;
    // The suggestion is checked only when a diagnostic exists, so a row that wrongly succeeds
    // fails on its text instead of indexing an empty vector.
    if (!o.diagnostics.empty()) {
      EXPECT_EQ(o.diagnostics[0].suggestion, "use linear(g) or db(x) to convert");
    }
  }
}

// With sub registered, a - b becomes one sub node reading a and b, in place of the mul by -1 and
// add shown in Shapes.
TEST(InstrGraph, SubtractionUsesARegistrySubNode) {
  auto o = run_graph("node a = sine(freq: note.freq)\nnode b = saw(freq: 2Hz)\nout a - b", {},
                     std::make_shared<const reg::Registry>(test_registry_with_sub()));
  EXPECT_EQ(o.text,
            R"({"nodes":[{"name":"a","kind":"sine","inputs":{"freq":{"note":"freq"}},"rate":"audio"},{"name":"b","kind":"saw","inputs":{"freq":2.0},"rate":"audio"},{"name":"_2","kind":"sub","inputs":{"a":{"node":0},"b":{"node":1}},"rate":"audio"}],"output":2,"amp_envelope":null})");
}

// find_env takes the nodes, one envelope flag per node, a start index and a depth. Node 0 is an
// adsr flagged true, and nodes 1 to 18 are muls whose b reads the node below. Starting at 17
// reaches node 0 but starting at 18 does not, which bounds how far down a chain of muls the search
// goes.
TEST(InstrGraph, FindEnvWalksOnlyMulNodesToDepth16) {
  using tonvel_ir::patch::PatchInput;
  std::vector<tonvel_ir::patch::PatchNode> nodes(1);
  nodes[0].kind = "adsr";
  std::vector<bool> env{true};
  // A chain of 17 mul nodes above the envelope: 16 levels are searched.
  for (uint32_t i = 1; i <= 18; ++i) {
    tonvel_ir::patch::PatchNode m;
    m.kind = "mul";
    m.inputs.emplace("a", PatchInput::constant(1.0));
    m.inputs.emplace("b", PatchInput::node(i - 1));
    nodes.push_back(m);
    env.push_back(false);
  }
  EXPECT_EQ(instr::find_env(nodes, env, 17, 0), 0u);
  EXPECT_EQ(instr::find_env(nodes, env, 18, 0), std::nullopt);
  // Only inputs with lower indices are followed, and only through mul.
  nodes[2].inputs.insert_or_assign("b", PatchInput::node(5));
  EXPECT_EQ(instr::find_env(nodes, env, 2, 0), std::nullopt);
  // A start node that is not a mul finds nothing, even though its b input still leads to the
  // envelope.
  nodes[1].kind = "add";
  EXPECT_EQ(instr::find_env(nodes, env, 1, 0), std::nullopt);
}

}  // namespace
}  // namespace tonvel_semantics::testing
