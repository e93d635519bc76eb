#include "tonvel_ir/patch/patch_spec.hpp"

#include "tonvel_base/fault.hpp"

namespace tonvel_ir::patch {

std::string_view note_control_name(NoteControl control) {
  switch (control) {
    case NoteControl::Freq: return "freq";
    case NoteControl::Pitch: return "pitch";
    case NoteControl::Velocity: return "velocity";
    case NoteControl::Gate: return "gate";
    case NoteControl::Time: return "time";
  }
  tonvel_base::internal_fault("unknown note control");
}

std::expected<void, std::string> PatchSpec::validate() const {
  if (nodes.empty()) return std::unexpected("patch has no node");
  if (output >= nodes.size()) return std::unexpected("patch output is out of range");
  if (nodes[output].rate == Rate::Control) {
    return std::unexpected("patch output must be an audio-rate signal");
  }
  if (amp_envelope && *amp_envelope >= nodes.size()) {
    return std::unexpected("amp envelope is out of range");
  }
  // Nodes are computed in definition order, so a node may read only nodes
  // before it. A delay's "in" is the exception: the delay outputs an earlier
  // sample, which closes a feedback loop safely.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const PatchNode& node = nodes[i];
    for (const auto& [port, input] : node.inputs) {
      const auto* from = std::get_if<PatchInput::Node>(&input.value);
      if (!from) continue;
      if (from->index >= nodes.size()) {
        return std::unexpected("node '" + node.name + "' port '" + port + "' reads a missing node");
      }
      if (from->index >= i && !(node.kind == "delay" && port == "in")) {
        return std::unexpected("node '" + node.name + "' port '" + port +
                               "' forms a loop without a delay");
      }
    }
  }
  return {};
}

}  // namespace tonvel_ir::patch
