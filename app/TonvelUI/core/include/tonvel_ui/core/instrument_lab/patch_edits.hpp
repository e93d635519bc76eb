#pragma once
// The patch editor's edits of a graph, each giving the graph (or the graph
// text) to store as the active draft's graph, and the rules and texts of its
// inspector and menus. The editor edits only the graph read back from the
// last successful compile, and only while that graph still stands for the
// draft's text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/instrument_lab/instrument_draft.hpp"
#include "tonvel_ui/core/instrument_lab/patch_graph.hpp"
#include "tonvel_ui/core/lab_registry.hpp"

namespace tonvel_ui::core {

namespace patch_text {
inline constexpr std::string_view kSelectHint =
    "Select a node to edit its inputs. Dashed pink lines are feedback through a delay; a loop without a delay is "
    "refused by the compiler.";
inline constexpr std::string_view kDoesNotCompile = "The graph does not compile; correct its source below.";
inline constexpr std::string_view kNoGraph = "No graph.";
}  // namespace patch_text

// Whether the diagram's edits (port rows, Remove, Use as Output, Add Node)
// may act: the last refresh compiled, gave a graph, and that graph came from
// the text the draft holds now (the default graph for a draft without one).
// Otherwise an edit would be made on a graph the draft no longer describes
// and would overwrite the composer's newer text.
bool patch_edits_allowed(bool compiles, bool has_patch, const std::optional<std::string>& patch_text,
                         const InstrumentDraft& draft);

// The graph without the node: later nodes renumbered, inputs from them and
// the output moved down by one, no amplitude envelope.
PatchGraph remove_patch_node(const PatchGraph& graph, std::int64_t index);

// The graph with its output at the node.
PatchGraph with_patch_output(const PatchGraph& graph, std::int64_t index);

// The graph with one input of one node set, or removed (none) so that the
// port takes its default.
PatchGraph with_patch_input(const PatchGraph& graph, std::int64_t node, const std::string& port,
                            std::optional<PatchInputValue> value);

// The name a new node gets: "n" and k, k starting at the node count and
// rising while a node of the graph has that source name.
std::string new_patch_node_name(const PatchGraph& graph);

// The graph text with a node of `kind` added without inputs: the draft's
// text, or the graph's own source when the draft has none; empty lines
// dropped; the new line before the last line that starts with "out " once
// trimmed, else at the end.
std::string add_patch_node(const std::optional<std::string>& draft_graph, const PatchGraph& graph,
                           const LabRegistry& registry, std::string_view kind);

// "3 nodes · output: tone · amplitude envelope: amp", or "… · no amplitude
// envelope (fixed release)".
std::string patch_summary_line(const PatchGraph& graph);

// One section of the Add Node menu: a category and its kinds in registry
// order.
struct AddNodeSection {
  // The category with every word capitalised.
  std::string title;
  std::vector<const LabPatchNode*> kinds;
};
// The registry's patch-node kinds by category, categories in byte order.
std::vector<AddNodeSection> add_node_sections(const LabRegistry& registry);
// "Sawtooth (saw)".
std::string add_node_entry_title(const LabPatchNode& kind);

// The inspector's header of one node.
struct PatchNodeHeader {
  // "osc — Sawtooth", or the kind when the registry lacks it.
  std::string title;
  // The registry's entry of the kind (its doc and ports), if any.
  const LabPatchNode* entry = nullptr;
  // "Use as Output" is shown unless the node is the output, and enabled
  // only for an audio-rate node.
  bool offers_output = false;
  bool output_enabled = false;
  std::string output_help;
  // "Remove" is disabled while another node or the output reads the node.
  bool remove_enabled = false;
  std::string remove_help;
};
PatchNodeHeader patch_node_header(const PatchGraph& graph, std::int64_t index, const LabRegistry& registry);

}  // namespace tonvel_ui::core
