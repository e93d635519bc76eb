// The graph member of a patch instrument: its lines evaluated into nodes,
// names resolved, causality and rates checked, unreachable nodes pruned and
// the amplitude envelope found.

#include "instr/graph.hpp"

#include <fmt/format.h>

namespace tonvel_semantics::instr {

using tonvel_ir::patch::PatchInput;
using tonvel_ir::registry::Rate;

namespace {

// How many mul nodes deep the amplitude envelope is looked for: deep enough
// for any hand-written chain of gains, shallow enough to stay cheap.
constexpr uint32_t kMaxEnvDepth = 16;

// Follows NameRefs through the lines' values; nothing when the names only
// refer to each other (more steps than there are names).
std::optional<GV> resolve_names(const GraphBuild& b, GV g) {
  // The step bound is the number of declared names. With a = b and b = a, the third step exceeds 2
  // and the chain is refused instead of looping.
  size_t steps = 0;
  while (const auto* r = std::get_if<GV::NameRef>(&g.v)) {
    if (++steps > b.declared.size()) return std::nullopt;
    g = *b.values[r->index];
  }
  return g;
}

// Names beginning with '_' count as unnamed. They draw no unreachable-node warning, and a line may
// rename them.
bool unnamed(const std::string& name) { return !name.empty() && name.front() == '_'; }

// Converts the nodes in creation order into patch nodes.
std::optional<std::vector<PatchNode>> convert_nodes(eval::Evaluator& a, const GraphBuild& b) {
  std::vector<PatchNode> out;
  out.reserve(b.nodes.size());
  // Node i may read only nodes with a lower index. The one exception is the "in" port of a delay
  // node.
  for (uint32_t i = 0; i < b.nodes.size(); ++i) {
    const TmpNode& t = b.nodes[i];
    PatchNode n;
    n.name = t.name;
    n.kind = t.kind;
    n.span = t.span;
    bool audio_input = false;
    // Each input is followed through names before its kind is decided.
    for (const auto& [port, g0] : t.inputs) {
      auto g = resolve_names(b, g0);
      if (!g) {
        a.err("G5002", t.span,
              fmt::format("node '{}' port '{}' refers to nodes that only refer to each other",
                          t.name, port));
        return std::nullopt;
      }
      if (const auto* c = std::get_if<GV::Constant>(&g->v)) {
        n.inputs.emplace(port, PatchInput::constant(c->value));
      } else if (const auto* note = std::get_if<GV::NoteRef>(&g->v)) {
        n.inputs.emplace(port, PatchInput::note(note->control));
      } else {
        const uint32_t j = std::get<GV::NodeRef>(g->v).index;
        // The comparison j >= i also catches a node reading itself.
        const bool forward = j >= i;
        if (forward && !(t.kind == "delay" && port == "in")) {
          a.err_hint("G5002", t.span,
                     fmt::format("node '{}' reads '{}', which is computed later: a loop is "
                                 "only causal through a delay",
                                 t.name, b.nodes[j].name),
                     "route the feedback through delay(in: …), or define the node before "
                     "using it");
          return std::nullopt;
        }
        // A forward link is treated as audio without reading out[j], which does not exist yet. A
        // backward link takes the rate already computed for node j.
        if (forward || out[j].rate == Rate::Audio) audio_input = true;
        n.inputs.emplace(port, PatchInput::node(j));
      }
    }
    // A math node is audio rate when any node input is audio, and control rate otherwise. Other
    // nodes take their rate from the control flag.
    if (t.math) {
      n.rate = audio_input ? Rate::Audio : Rate::Control;
    } else {
      n.rate = t.control ? Rate::Control : Rate::Audio;
    }
    out.push_back(std::move(n));
  }
  return out;
}

// Drops the nodes the output does not read (warning about named ones) and
// renumbers the rest; returns the new output index.
uint32_t prune(eval::Evaluator& a, std::vector<PatchNode>& nodes, std::vector<bool>& envelope,
               uint32_t output) {
  // Depth-first walk from the output over node inputs only. Constant and note inputs reach
  // nothing.
  std::vector<bool> reached(nodes.size(), false);
  std::vector<uint32_t> todo{output};
  reached[output] = true;
  while (!todo.empty()) {
    const uint32_t i = todo.back();
    todo.pop_back();
    for (const auto& [port, in] : nodes[i].inputs) {
      if (const auto* n = std::get_if<PatchInput::Node>(&in.value)) {
        if (!reached[n->index]) {
          reached[n->index] = true;
          todo.push_back(n->index);
        }
      }
    }
  }
  for (uint32_t i = 0; i < nodes.size(); ++i) {
    // Only named nodes are warned about, since unnamed ones were never written as lines.
    if (!reached[i] && !unnamed(nodes[i].name)) {
      a.warn("G5011", nodes[i].span,
             fmt::format("node '{}' does not reach the output; it is not part of the instrument",
                         nodes[i].name));
    }
  }
  // With nodes 0 to 3 and node 1 unreached, the map is 0→0, 2→1 and 3→2. The slot of an unreached
  // node stays 0 and is never read, because kept nodes only point at reached ones.
  std::vector<uint32_t> renumber(nodes.size(), 0);
  std::vector<PatchNode> kept;
  std::vector<bool> kept_env;
  for (uint32_t i = 0; i < nodes.size(); ++i) {
    if (!reached[i]) continue;
    renumber[i] = static_cast<uint32_t>(kept.size());
    kept.push_back(std::move(nodes[i]));
    // The envelope flags are filtered in step with the nodes, so the indices still match.
    kept_env.push_back(envelope[i]);
  }
  for (auto& n : kept) {
    for (auto& [port, in] : n.inputs) {
      if (auto* r = std::get_if<PatchInput::Node>(&in.value)) r->index = renumber[r->index];
    }
  }
  nodes = std::move(kept);
  envelope = std::move(kept_env);
  return renumber[output];
}

}  // namespace

std::optional<PatchSpec> build_graph(Resolver& r, std::string_view model, const ast::GraphMember& g,
                                     Span member_span) {
  // A graph is accepted only for the patch model.
  if (model != "patch") {
    r.ev().err_hint("G5004", member_span,
                    fmt::format("a graph needs `model patch`; this instrument uses '{}'", model),
                    "write: model patch");
    return std::nullopt;
  }
  GraphBuild b;
  // Every name is declared before any value is evaluated. A reserved or duplicate name ends the
  // graph at once.
  for (const ast::GraphNode& line : g.nodes) {
    if (line.name.name == "note") {
      r.ev().err("G5009", line.name.span,
                 "'note' is reserved inside a graph (note.freq, note.velocity, note.gate, "
                 "note.pitch, note.time)");
      return std::nullopt;
    }
    if (auto first = b.find(line.name.name)) {
      r.ev().report(tonvel_ir::diag::with_related(
          tonvel_ir::diag::Diagnostic::error(
              "G5009", line.name.span, fmt::format("node '{}' is defined twice", line.name.name)),
          b.declared[*first].span, "first defined here"));
      return std::nullopt;
    }
    b.declared.push_back({std::string(line.name.name), line.name.span});
  }
  b.values.resize(b.declared.size());

  for (size_t i = 0; i < g.nodes.size(); ++i) {
    const ast::GraphNode& line = g.nodes[i];
    // Nodes made while evaluating this line have an index of at least before. When the line's
    // value is such a node and is still unnamed, it takes the line's name and span. A line that
    // names an existing node leaves that node's name alone.
    const size_t before = b.nodes.size();
    auto v = graph_expr(r, line.value, b);
    if (!v) return std::nullopt;
    if (const auto* r = std::get_if<GV::NodeRef>(&v->v); r != nullptr && r->index >= before) {
      TmpNode& made = b.nodes[r->index];
      if (unnamed(made.name)) {
        made.name = line.name.name;
        made.span = line.span;
      }
    }
    b.values[i] = *v;
  }

  if (!g.out) {
    r.ev().err_hint("G5003", g.span, "the graph has no output", "end the graph with: out <signal>");
    return std::nullopt;
  }
  auto out = graph_expr(r, *g.out, b);
  if (!out) return std::nullopt;

  // The limit counts every node made, including those made by the out expression.
  if (b.nodes.size() > r.ev().limits().max_graph_nodes) {
    r.ev().abort("Q6007", g.span,
                 fmt::format("the graph has {} nodes; the limit is {}", b.nodes.size(),
                             r.ev().limits().max_graph_nodes));
    return std::nullopt;
  }

  auto resolved = resolve_names(b, *out);
  if (!resolved) {
    r.ev().err("G5002", g.out->span, "the output refers to nodes that only refer to each other");
    return std::nullopt;
  }

  // Conversion also applies the causality rule and computes each node's rate.
  auto nodes = convert_nodes(r.ev(), b);
  if (!nodes) return std::nullopt;

  // The output must resolve to a node; a constant or a note value is refused.
  const auto* out_ref = std::get_if<GV::NodeRef>(&resolved->v);
  if (out_ref == nullptr) {
    r.ev().err_hint("G5007", g.out->span,
                    "the graph output must be an audio signal, not a constant or a note value",
                    "for example: out osc * env");
    return std::nullopt;
  }
  if ((*nodes)[out_ref->index].rate == Rate::Control) {
    r.ev().err_hint(
        "G5007", g.out->span,
        fmt::format("the graph output '{}' is a control signal; the output must be audio "
                    "rate",
                    (*nodes)[out_ref->index].name),
        "multiply an oscillator or a filter by it");
    return std::nullopt;
  }

  std::vector<bool> envelope;
  envelope.reserve(b.nodes.size());
  for (const auto& t : b.nodes) envelope.push_back(t.envelope);
  PatchSpec spec;
  spec.output = prune(r.ev(), *nodes, envelope, out_ref->index);
  spec.nodes = std::move(*nodes);
  // The envelope search starts from the output after pruning, at depth 0.
  spec.amp_envelope = find_env(spec.nodes, envelope, spec.output, 0);

  // A final consistency check of the whole spec; its error text goes into the message.
  if (auto ok = spec.validate(); !ok) {
    r.ev().err("G5002", g.span, fmt::format("invalid graph: {}", ok.error()));
    return std::nullopt;
  }
  return spec;
}

// Returns the node itself when it is flagged. Otherwise it descends only through mul nodes, into
// lower-indexed inputs, so feedback links are never followed and the recursion cannot cycle. The
// first match in port order wins. A flagged node at depth 17 is still found, but a mul node there
// is not descended into.
std::optional<uint32_t> find_env(const std::vector<PatchNode>& nodes,
                                 const std::vector<bool>& envelope, uint32_t index,
                                 uint32_t depth) {
  // An index outside the node list finds nothing.
  if (index >= nodes.size()) return std::nullopt;
  if (envelope[index]) return index;
  if (nodes[index].kind != "mul" || depth > kMaxEnvDepth) return std::nullopt;
  for (const auto& [port, in] : nodes[index].inputs) {
    const auto* n = std::get_if<PatchInput::Node>(&in.value);
    if (n == nullptr || n->index >= index) continue;
    if (auto r = find_env(nodes, envelope, n->index, depth + 1)) return r;
  }
  return std::nullopt;
}

}  // namespace tonvel_semantics::instr
