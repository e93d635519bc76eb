// The patch engine's descriptor and the compiler from a PatchSpec to the
// flat per-voice node program.

#include <cmath>

#include <fmt/format.h>

#include "tonvel_base/number_text.hpp"
#include "tonvel_dsp/params/param_table.hpp"
#include "params/resolve.hpp"
#include "patch/patch.hpp"

namespace tonvel_instruments::patch {

namespace {

using tonvel_ir::patch::NoteControl;
using tonvel_ir::patch::PatchInput;
using tonvel_ir::patch::PatchNode;
using tonvel_ir::registry::ParamDesc;
using tonvel_ir::registry::ParamUnit;
using tonvel_base::message_number_text;

// Harmonics 1 to 511 of the three tables.
constexpr size_t kTableHarmonics = 511;

// Maps a note control to the input source it reads. Time, and any value the switch does not list,
// both end at Source::Time.
Source source_of(NoteControl c) {
  switch (c) {
    case NoteControl::Freq:
      return Source::Freq;
    case NoteControl::Pitch:
      return Source::Pitch;
    case NoteControl::Velocity:
      return Source::Velocity;
    case NoteControl::Gate:
      return Source::Gate;
    case NoteControl::Time:
      break;
  }
  return Source::Time;
}

// One node of the `PatchSpec` into its compiled form, or the message (not yet
// prefixed with the instrument's name).
[[nodiscard]] std::expected<Node, std::string> compile_node(const PatchNode& pn) {
  // find_kind gives -1 for a kind name the table does not hold.
  const int kind = find_kind(pn.kind);
  if (kind < 0) return std::unexpected(fmt::format("node '{}': unknown kind '{}'", pn.name, pn.kind));
  const KindSpec& spec = node_kinds()[static_cast<size_t>(kind)];
  Node node;
  node.kind = spec.id;
  // Slots follow port order, and node_kinds.cpp asserts that the port enums use the same order. A
  // port with no entry keeps its default as a constant.
  for (size_t slot = 0; slot < spec.ports.size(); ++slot) {
    const PortSpec& port = spec.ports[slot];
    Input& in = node.inputs[slot];
    const auto it = pn.inputs.find(std::string(port.name));
    bool constant = true;
    double x = port.default_value;
    if (it != pn.inputs.end()) {
      const auto& value = it->second.value;
      // Constants are range-checked. NaN fails through the negated form.
      if (const auto* c = std::get_if<PatchInput::Const>(&value)) {
        x = c->value;
        if (!(std::isfinite(x) && port.min <= x && x <= port.max)) {
          return std::unexpected(fmt::format("node '{}': port '{}' = {} is outside [{}, {}]", pn.name,
                                             port.name, message_number_text(x),
                                             message_number_text(port.min),
                                             message_number_text(port.max)));
        }
      } else {
        // A port marked constant_only refuses node and note inputs.
        if (port.constant_only) {
          return std::unexpected(
              fmt::format("node '{}': port '{}' must be a constant", pn.name, port.name));
        }
        constant = false;
        // A node input keeps the referenced node's index; a note input keeps only the mapped
        // source.
        if (const auto* n = std::get_if<PatchInput::Node>(&value)) {
          in = Input{Source::Node, 0.0f, n->index};
        } else {
          in = Input{source_of(std::get<PatchInput::Note>(value).control), 0.0f, 0};
        }
      }
    }
    // Defaults pass through here too. The freq default of 0 becomes Source::Freq, and the adsr
    // gate default of -1 becomes Source::Gate.
    if (constant) {
      in = Input{Source::Constant, static_cast<float>(x), 0};
      // A frequency of 0 or below follows the note; a negative gate follows
      // the key.
      if (port.name == "freq" && x <= 0.0) in.source = Source::Freq;
      if (port.name == "gate" && x < 0.0) in.source = Source::Gate;
    }
  }
  // A second pass rejects input names that no port of the kind has. It runs after the slot pass,
  // so a bad constant is reported before an unknown port.
  for (const auto& [name, input] : pn.inputs) {
    bool known = false;
    for (const PortSpec& port : spec.ports) known = known || port.name == name;
    if (!known) {
      return std::unexpected(
          fmt::format("node '{}': kind '{}' has no port '{}'", pn.name, pn.kind, name));
    }
  }
  return node;
}

using P = Param;
using tonvel_dsp::params::num;
using U = tonvel_ir::registry::ParamUnit;

// One row per Param. The static_assert below checks that the rows follow the enum.
constexpr tonvel_dsp::params::ParamRow kParams[] = {
    num(P::Gain, "gain", U::Decibel, true, "Output level applied to the graph's output.", -60, 12,
        -12),
    num(P::Release, "release", U::Seconds, false,
        "Fade-out after note-off, used only when the graph has no amplitude envelope.", 0.001, 10,
        0.2),
};
static_assert(tonvel_dsp::params::follows<P>(kParams));

}  // namespace

// Builds a fresh descriptor on each call; build passes it to resolve.
tonvel_ir::registry::EngineDesc desc() {
  tonvel_ir::registry::EngineDesc d;
  d.model = "patch";
  d.title = "Patch";
  d.family = "synth";
  d.method =
      "Per-voice interpreter of a typed signal graph (`graph { }` block): oscillators, envelopes, "
      "filters, delays and arithmetic evaluated sample by sample in declaration order";
  d.doc =
      "An instrument defined entirely by its graph. The graph's output is mono; velocity is not "
      "applied automatically (read `note.velocity` in the graph). The output is scaled by `gain` "
      "and soft-clipped at full scale. Control-rate nodes are evaluated at audio rate in this "
      "version.";
  d.range = {0, 127};
  d.pitched = true;
  d.articulations = {"normal"};
  d.params = tonvel_dsp::params::param_descs(kParams);
  return d;
}

// The tuning argument is ignored. The checks run in order: parameters, graph presence, graph
// validation, node limit, each node, then the envelope kind. The first failure is returned.
BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  auto resolved = params::resolve(desc(), spec);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  const auto wrap = [&](const std::string& message) {
    return std::unexpected(fmt::format("instrument '{}': {}", spec.name, message));
  };
  if (!spec.patch) {
    return std::unexpected(fmt::format("instrument '{}': model 'patch' needs a graph", spec.name));
  }
  const auto& graph = *spec.patch;
  if (auto ok = graph.validate(); !ok) return wrap(ok.error());
  if (graph.nodes.size() > MAX_NODES) {
    return wrap(fmt::format("patch has {} nodes; the limit is {}", graph.nodes.size(), MAX_NODES));
  }
  std::vector<Node> nodes;
  nodes.reserve(graph.nodes.size());
  for (const PatchNode& pn : graph.nodes) {
    auto node = compile_node(pn);
    if (!node) return wrap(node.error());
    nodes.push_back(*node);
  }
  // A named amplitude envelope must be a node that compiled to Kind::Adsr.
  if (graph.amp_envelope && nodes[*graph.amp_envelope].kind != Kind::Adsr) {
    return std::unexpected(
        fmt::format("instrument '{}': the amplitude envelope must be an adsr node", spec.name));
  }
  // Both the resolved parameters and the compiled nodes are moved into the Patch, which is boxed
  // with the build's seed.
  return engines::boxed(Patch(std::move(*resolved), std::move(nodes), graph.output, graph.amp_envelope),
                        seed);
}

Patch::Patch(params::Resolved resolved, std::vector<Node> compiled, uint32_t output_node,
             std::optional<uint32_t> envelope)
    : amp_envelope(envelope),
      params(std::move(resolved)),
      nodes(std::move(compiled)),
      output(output_node) {
  // Harmonic amplitudes for the three tables: table 0 is 1/n, table 1 is 1/n for odd n only, and
  // table 2 is 1/n². For example, harmonic 2 gives 0.5, 0 and 0.25, and harmonic 3 gives 0.333,
  // 0.333 and 0.111. Their order matches the wavetable node's shape values 0, 1 and 2.
  std::array<std::vector<float>, 3> amps;
  for (auto& a : amps) a.resize(kTableHarmonics);
  for (size_t k = 1; k <= kTableHarmonics; ++k) {
    const float n = static_cast<float>(k);
    amps[0][k - 1] = 1.0f / n;
    amps[1][k - 1] = k % 2 == 1 ? 1.0f / n : 0.0f;
    amps[2][k - 1] = 1.0f / (n * n);
  }
  for (size_t t = 0; t < tables.size(); ++t) tables[t] = tonvel_dsp::osc::Wavetable::from_harmonics(amps[t]);
}

}  // namespace tonvel_instruments::patch
