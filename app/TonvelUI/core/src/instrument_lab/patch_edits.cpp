/*
 * Edits a patch graph from the lab, and builds the texts and section lists the patch editor shows.
 * The graph edits return a changed copy and leave the input as it was; a node index outside the
 * list returns the graph unchanged. add_patch_node works on source text instead, inserting a new
 * node line before the last "out" line. patch_node_header and patch_edits_allowed decide which
 * edits the editor enables.
 */
#include "tonvel_ui/core/instrument_lab/patch_edits.hpp"

#include <algorithm>

#include "tonvel_ui/core/instrument_lab/instrument_lab_texts.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_source.hpp"

namespace tonvel_ui::core {

namespace {

bool is_node_index(const PatchGraph& graph, std::int64_t index) {
  return index >= 0 && index < static_cast<std::int64_t>(graph.nodes.size());
}

// Trimmed of spaces and tabs at both ends.
std::string_view trim_spaces_tabs(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = line.find_last_not_of(" \t");
  return line.substr(first, last - first + 1);
}

}  // namespace

bool patch_edits_allowed(bool compiles, bool has_patch, const std::optional<std::string>& patch_text,
                         const InstrumentDraft& draft) {
  if (!compiles || !has_patch || !patch_text) return false;
  // Edits are allowed only when the draft's graph text equals the patch text exactly.
  return InstrumentSource::graph_text(draft) == *patch_text;
}

PatchGraph remove_patch_node(const PatchGraph& graph, std::int64_t index) {
  if (!is_node_index(graph, index)) return graph;
  PatchGraph out;
  // An output after the removed node shifts down by one, while an output equal to the removed
  // index is kept as is.
  out.output = graph.output > index ? graph.output - 1 : graph.output;
  for (const PatchGraphNode& node : graph.nodes) {
    if (node.index == index) continue;
    PatchGraphNode moved = node;
    moved.index = static_cast<std::int64_t>(out.nodes.size());
    for (auto& [port, input] : moved.inputs) {
      // References to later nodes are renumbered, so removing node 1 turns a reference to node 3
      // into 2. References to the removed node itself are left unchanged.
      if (const std::int64_t* from = input.as_node(); from && *from > index) input = PatchInputValue::node(*from - 1);
    }
    out.nodes.push_back(std::move(moved));
  }
  return out;
}

PatchGraph with_patch_output(const PatchGraph& graph, std::int64_t index) {
  PatchGraph out = graph;
  // The index is stored without any range check.
  out.output = index;
  return out;
}

PatchGraph with_patch_input(const PatchGraph& graph, std::int64_t node, const std::string& port,
                            std::optional<PatchInputValue> value) {
  PatchGraph out = graph;
  if (!is_node_index(out, node)) return out;
  auto& inputs = out.nodes[static_cast<std::size_t>(node)].inputs;
  if (value) {
    // A value sets or replaces the port's input; nullopt disconnects the port.
    inputs.insert_or_assign(port, std::move(*value));
  } else {
    inputs.erase(port);
  }
  return out;
}

std::string new_patch_node_name(const PatchGraph& graph) {
  // Starts at n<count> and counts up until no node's source name matches. For example, three nodes
  // with none named "n3" give "n3". The search ends because only finitely many names exist.
  for (auto k = static_cast<std::int64_t>(graph.nodes.size());; ++k) {
    const std::string name = "n" + std::to_string(k);
    const bool taken = std::any_of(graph.nodes.begin(), graph.nodes.end(),
                                   [&](const PatchGraphNode& n) { return graph.source_name(n.index) == name; });
    if (!taken) return name;
  }
}

std::string add_patch_node(const std::optional<std::string>& draft_graph, const PatchGraph& graph,
                           const LabRegistry& registry, std::string_view kind) {
  // Edits the draft's own graph text when present; otherwise it uses the registry-rendered source
  // of the parsed graph.
  const std::string text = draft_graph ? *draft_graph : graph.source(registry);
  std::vector<std::string_view> lines;
  const std::string_view all(text);
  for (std::size_t from = 0; from <= all.size();) {
    std::size_t end = all.find('\n', from);
    if (end == std::string_view::npos) end = all.size();
    // Empty lines are dropped, so the rejoined text loses blank lines and any trailing newline.
    if (end > from) lines.push_back(all.substr(from, end - from));
    from = end + 1;
  }
  const std::string added = "node " + new_patch_node_name(graph) + " = " + std::string(kind) + "()";
  auto at = lines.end();
  // The last line starting with "out " after trimming is chosen; without one, the new node goes at
  // the end.
  for (auto it = lines.begin(); it != lines.end(); ++it)
    if (trim_spaces_tabs(*it).starts_with("out ")) at = it;
  lines.insert(at, added);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\n";
    out += lines[i];
  }
  return out;
}

std::string patch_summary_line(const PatchGraph& graph) {
  // This reads, for example, "3 nodes · output: n2 · no amplitude envelope (fixed release)".
  std::string line = std::to_string(graph.nodes.size()) + " nodes \u00B7 output: " + graph.source_name(graph.output);
  if (graph.amp_envelope) {
    line += " \u00B7 amplitude envelope: " + graph.source_name(*graph.amp_envelope);
  } else {
    line += " \u00B7 no amplitude envelope (fixed release)";
  }
  return line;
}

std::vector<AddNodeSection> add_node_sections(const LabRegistry& registry) {
  std::vector<AddNodeSection> sections;
  std::vector<std::string> categories;
  for (const LabPatchNode& kind : registry.patch_nodes) {
    const auto at = std::find(categories.begin(), categories.end(), kind.category);
    if (at == categories.end()) {
      categories.push_back(kind.category);
      // Sections are created in first-seen order with their first kind, and later kinds of the
      // same category join that section.
      sections.push_back({lab_text::capitalized(kind.category), {&kind}});
    } else {
      sections[static_cast<std::size_t>(at - categories.begin())].kinds.push_back(&kind);
    }
  }
  // Categories in byte order; a category's kinds keep the registry's order.
  std::vector<std::size_t> order(sections.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorting indices keeps sections and categories paired. The raw category is compared, not the
  // capitalized title.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return categories[a] < categories[b]; });
  std::vector<AddNodeSection> sorted;
  for (std::size_t i : order) sorted.push_back(std::move(sections[i]));
  return sorted;
}

// A kind titled "Sine" with kind "sine" gives "Sine (sine)".
std::string add_node_entry_title(const LabPatchNode& kind) { return kind.title + " (" + kind.kind + ")"; }

PatchNodeHeader patch_node_header(const PatchGraph& graph, std::int64_t index, const LabRegistry& registry) {
  PatchNodeHeader h;
  // An out-of-range index gives a default header.
  if (!is_node_index(graph, index)) return h;
  const PatchGraphNode& node = graph.nodes[static_cast<std::size_t>(index)];
  h.entry = registry.node(node.kind);
  // An unregistered kind shows its raw kind name in place of a title.
  h.title = graph.source_name(index) + " \u2014 " + (h.entry ? h.entry->title : node.kind);
  h.offers_output = index != graph.output;
  // Only audio-rate nodes may become the output.
  h.output_enabled = node.rate == "audio";
  h.output_help = h.output_enabled ? "Make this node the output of the patch" : "The output must be an audio-rate node";
  // Removal is refused while anything reads the node, since remove_patch_node does not rewrite
  // references to the removed node.
  const bool read = graph.is_read(index);
  h.remove_enabled = !read;
  h.remove_help = read ? "Another node or the output reads this node: disconnect it first" : "Remove this node";
  return h;
}

}  // namespace tonvel_ui::core
