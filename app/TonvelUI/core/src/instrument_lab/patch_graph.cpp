/*
 * Reads the patch of a program's first-track instrument from JSON into a PatchGraph, and writes
 * the graph back as patch source text: one node line per node, then an out line. Nodes are
 * numbered by their position in the JSON array. Each input is a constant, another node by index,
 * or a note field. source_name gives each node the name used in that text, generated when the node
 * has none of its own. columns and is_read derive layout and removal checks from the same node
 * references.
 */
#include "tonvel_ui/core/instrument_lab/patch_graph.hpp"

#include <algorithm>

#include "program_json.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"

namespace tonvel_ui::core {

namespace {

using tonvel_base::JsonDocument;
using tonvel_base::JsonKind;
using tonvel_base::JsonValue;

// A name of its own: not empty and not starting with "_".
bool has_own_name(const PatchGraphNode& node) { return !node.name.empty() && node.name[0] != '_'; }

// One port's description {"from": …, "value": …}; none for an empty one,
// one without a text "from", or an unknown source.
std::optional<PatchInputValue> patch_input(JsonValue description) {
  // An empty description gives no input.
  if (description.size() == 0) return std::nullopt;
  const auto from = program_json::member(description, "from");
  if (!from || from->kind() != JsonKind::String) return std::nullopt;
  const auto value = program_json::member(description, "value");
  // Booleans become 1 or 0, and a missing or non-numeric value gives 0.
  if (from->text() == "const") {
    double v = 0;
    if (value) {
      if (value->kind() == JsonKind::Boolean) {
        v = value->node().boolean ? 1 : 0;
      } else if (auto n = program_json::number(*value)) {
        v = *n;
      }
    }
    return PatchInputValue::constant(v);
  }
  if (from->text() == "node") {
    // A missing or non-whole value points the input at node 0.
    const auto index = value ? program_json::whole_number(*value) : std::nullopt;
    return PatchInputValue::node(index.value_or(0));
  }
  if (from->text() == "note") {
    if (value && value->kind() == JsonKind::String) return PatchInputValue::note(std::string(value->text()));
    // A note input without a text field reads "freq".
    return PatchInputValue::note("freq");
  }
  return std::nullopt;
}

// A node's inputs: all of them when every value of "inputs" is an object,
// none at all otherwise.
std::map<std::string, PatchInputValue> patch_inputs(JsonValue element) {
  std::map<std::string, PatchInputValue> inputs;
  const auto object = program_json::object_member(element, "inputs");
  if (!object) return inputs;
  for (JsonValue port : object->children())
    if (port.kind() != JsonKind::Object) return {};
  for (JsonValue port : object->children()) {
    // A port whose description is rejected is left out, while the other ports are kept.
    if (auto input = patch_input(port)) inputs.emplace(std::string(port.key()), std::move(*input));
  }
  return inputs;
}

std::string text_or(JsonValue element, std::string_view key, std::string fallback) {
  const auto m = program_json::member(element, key);
  if (m && m->kind() == JsonKind::String) return std::string(m->text());
  return fallback;
}

}  // namespace

const double* PatchInputValue::as_constant() const {
  const auto* c = std::get_if<Constant>(&value);
  return c ? &c->value : nullptr;
}
const std::int64_t* PatchInputValue::as_node() const {
  const auto* n = std::get_if<Node>(&value);
  return n ? &n->index : nullptr;
}
const std::string* PatchInputValue::as_note() const {
  const auto* n = std::get_if<Note>(&value);
  return n ? &n->field : nullptr;
}

std::optional<PatchGraph> PatchGraph::parse(std::string_view program_json) {
  const auto doc = JsonDocument::parse(program_json);
  // The root must be an object.
  if (!doc || doc->root().kind() != JsonKind::Object) return std::nullopt;
  const auto track = program_json::first_track(doc->root());
  if (!track) return std::nullopt;
  const auto instrument = program_json::object_member(*track, "instrument");
  if (!instrument) return std::nullopt;
  const auto patch = program_json::object_member(*instrument, "patch");
  if (!patch) return std::nullopt;
  const auto nodes = program_json::member(*patch, "nodes");
  const auto output = program_json::member(*patch, "output");
  if (!nodes || nodes->kind() != JsonKind::Array || !output) return std::nullopt;
  const auto output_index = program_json::whole_number(*output);
  if (!output_index) return std::nullopt;

  PatchGraph graph;
  graph.output = *output_index;
  for (JsonValue element : nodes->children()) {
    // One non-object element rejects the whole patch.
    if (element.kind() != JsonKind::Object) return std::nullopt;
    PatchGraphNode node;
    node.index = static_cast<std::int64_t>(graph.nodes.size());
    node.inputs = patch_inputs(element);
    // The fallback "_<index>" starts with "_", so has_own_name treats it as no name and
    // source_name generates one.
    node.name = text_or(element, "name", "_" + std::to_string(node.index));
    node.kind = text_or(element, "kind", "");
    // A missing rate defaults to "audio".
    node.rate = text_or(element, "rate", "audio");
    graph.nodes.push_back(std::move(node));
  }
  // The output range can only be checked once every node is read.
  if (graph.output < 0 || graph.output >= static_cast<std::int64_t>(graph.nodes.size())) return std::nullopt;
  if (const auto amp = program_json::member(*patch, "amp_envelope"))
    graph.amp_envelope = program_json::whole_number(*amp);
  return graph;
}

std::string PatchGraph::source_name(std::int64_t index) const {
  if (index >= 0 && index < static_cast<std::int64_t>(nodes.size())) {
    const PatchGraphNode& node = nodes[static_cast<std::size_t>(index)];
    if (has_own_name(node)) return node.name;
  }
  // Generated names avoid own names: if some node is named "n2", an unnamed node 2 becomes "n2_2",
  // or "n2_3" when that too is taken. The loop ends because only finitely many names exist.
  const std::string plain = "n" + std::to_string(index);
  const auto named = [&](const std::string& candidate) {
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const PatchGraphNode& n) { return has_own_name(n) && n.name == candidate; });
  };
  if (!named(plain)) return plain;
  for (std::int64_t suffix = 2;; ++suffix) {
    std::string candidate = plain + "_" + std::to_string(suffix);
    if (!named(candidate)) return candidate;
  }
}

std::string PatchGraph::source(const LabRegistry& registry) const {
  std::string out;
  for (const PatchGraphNode& node : nodes) {
    // An unregistered kind has no port list, so all of its inputs go to the by-name pass below.
    const LabPatchNode* entry = registry.node(node.kind);
    const auto port_of = [&](const std::string& name) -> const LabPort* {
      if (!entry) return nullptr;
      for (const LabPort& p : entry->ports)
        if (p.name == name) return &p;
      return nullptr;
    };
    const auto argument = [&](const std::string& port, const PatchInputValue& input) {
      std::string text = port + ": ";
      if (const double* v = input.as_constant()) {
        const LabPort* known = port_of(port);
        // Constants are written with the port's unit, or "scalar" when the port is unknown.
        text += InstrumentSource::literal(*v, known ? std::string_view(known->unit) : std::string_view("scalar"));
      } else if (const std::int64_t* i = input.as_node()) {
        text += source_name(*i);
      } else {
        // Note inputs are written as note.<field>, for example note.freq.
        text += "note." + *input.as_note();
      }
      return text;
    };

    std::vector<std::string> arguments;
    if (entry) {
      // Registered ports come first, in registry order.
      for (const LabPort& port : entry->ports) {
        // A port listed twice is written once, under its first listing.
        if (port_of(port.name) != &port) continue;
        const auto input = node.inputs.find(port.name);
        if (input != node.inputs.end()) arguments.push_back(argument(port.name, input->second));
      }
    }
    // The ports the registry does not list for the kind, by name (the map's
    // order is byte order).
    for (const auto& [port, input] : node.inputs)
      if (!port_of(port)) arguments.push_back(argument(port, input));

    // This gives lines such as "node n1 = kind(port: n0)".
    out += "node " + source_name(node.index) + " = " + node.kind + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      if (i > 0) out += ", ";
      out += arguments[i];
    }
    out += ")\n";
  }
  // The final out line has no trailing newline.
  out += "out " + source_name(output);
  return out;
}

std::vector<std::int64_t> PatchGraph::columns() const {
  // A node's column is one more than the deepest column among earlier nodes it reads. Self and
  // forward references are ignored, so feedback does not push columns. For example, a node reading
  // node 0 (column 0) and node 1 (column 1) lands in column 2.
  std::vector<std::int64_t> column(nodes.size(), 0);
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    std::int64_t c = 0;
    for (const auto& [port, input] : nodes[k].inputs) {
      const std::int64_t* from = input.as_node();
      if (from && *from >= 0 && *from < static_cast<std::int64_t>(k))
        c = std::max(c, column[static_cast<std::size_t>(*from)] + 1);
    }
    column[k] = c;
  }
  return column;
}

bool PatchGraph::is_read(std::int64_t index) const {
  // The output counts as read even when no node reads it.
  if (index == output) return true;
  return std::any_of(nodes.begin(), nodes.end(), [&](const PatchGraphNode& n) {
    return std::any_of(n.inputs.begin(), n.inputs.end(), [&](const auto& entry) {
      const std::int64_t* from = entry.second.as_node();
      return from && *from == index;
    });
  });
}

}  // namespace tonvel_ui::core
