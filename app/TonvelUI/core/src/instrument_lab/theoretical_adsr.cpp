/*
 * Predicts an instrument draft's ADSR envelope without rendering it. Engines of the patch model
 * read it from the patch's amp-envelope node, provided that node is an adsr whose inputs are
 * constants or registry defaults. Other engines read it from the draft's envelope choice and its
 * envelope.* values, falling back to the engine's defaults. Whenever a stage's value cannot be
 * known from the data given, the result is none.
 */
#include "tonvel_ui/core/instrument_lab/theoretical_adsr.hpp"

#include <array>
#include <string_view>

namespace tonvel_ui::core {

namespace {

constexpr std::string_view kAdsrKind = "adsr";
constexpr std::array<std::string_view, 4> kAdsrPorts = {"attack", "decay", "sustain", "release"};
constexpr std::array<std::string_view, 4> kEnvelopeParams = {"envelope.attack", "envelope.decay", "envelope.sustain",
                                                             "envelope.release"};

// The order attack, decay, sustain, release matches both name arrays above.
ADSRSpec adsr_of(const std::array<double, 4>& v) { return {v[0], v[1], v[2], v[3]}; }

std::optional<ADSRSpec> patch_adsr(const std::optional<PatchGraph>& patch, const LabRegistry& registry) {
  if (!patch || !patch->amp_envelope) return std::nullopt;
  const std::int64_t index = *patch->amp_envelope;
  // An amp-envelope index outside the node list gives none rather than reading past the list.
  if (index < 0 || index >= static_cast<std::int64_t>(patch->nodes.size())) return std::nullopt;
  const PatchGraphNode& node = patch->nodes[static_cast<std::size_t>(index)];
  const LabPatchNode* kind = registry.node(kAdsrKind);
  // Both conditions are needed: the node must be an adsr, and the registry must describe adsr so
  // that missing inputs can take its port defaults.
  if (node.kind != kAdsrKind || !kind) return std::nullopt;
  std::array<double, 4> values{};
  for (std::size_t i = 0; i < kAdsrPorts.size(); ++i) {
    const auto input = node.inputs.find(std::string(kAdsrPorts[i]));
    if (input != node.inputs.end()) {
      const double* constant = input->second.as_constant();
      // An input fed by another node or a note has no fixed value, so no theoretical envelope
      // exists.
      if (!constant) return std::nullopt;
      values[i] = *constant;
      continue;
    }
    const LabPort* port = nullptr;
    for (const LabPort& p : kind->ports)
      if (p.name == kAdsrPorts[i]) {
        port = &p;
        break;
      }
    // A port the registry does not list has no default to use, so the result is none.
    if (!port) return std::nullopt;
    values[i] = port->default_value;
  }
  return adsr_of(values);
}

}  // namespace

std::optional<ADSRSpec> engine_envelope_adsr(const InstrumentDraft& draft, const LabEngine& engine) {
  std::string kind;
  // An explicit envelope choice wins. Next, the engine's default choice applies if it has one.
  // Otherwise kind stays empty and fails the adsr check below.
  if (const auto chosen = draft.choices.find("envelope"); chosen != draft.choices.end()) {
    kind = chosen->second;
  } else if (draft.preset) {
    // The preset may choose another envelope, which the draft cannot see.
    return std::nullopt;
  } else if (const LabParam* envelope = engine_param(engine, "envelope"); envelope && envelope->default_choice) {
    kind = *envelope->default_choice;
  }
  if (kind != kAdsrKind) return std::nullopt;
  std::array<double, 4> values{};
  for (std::size_t i = 0; i < kEnvelopeParams.size(); ++i) {
    const std::string name(kEnvelopeParams[i]);
    // A value set in the draft overrides the engine's default for that stage. A parameter the
    // engine does not know gives none.
    if (const auto set = draft.values.find(name); set != draft.values.end()) {
      values[i] = set->second;
    } else if (const LabParam* param = engine_param(engine, name)) {
      values[i] = param->default_value;
    } else {
      return std::nullopt;
    }
  }
  return adsr_of(values);
}

std::optional<ADSRSpec> theoretical_adsr(const InstrumentDraft& draft, const LabEngine* engine,
                                         const std::optional<PatchGraph>& patch, const LabRegistry& registry) {
  if (!engine) return std::nullopt;
  // Patch-model engines take their envelope from the patch graph and ignore the draft's values.
  // Other engines ignore the patch.
  if (engine->model == kPatchModel) return patch_adsr(patch, registry);
  return engine_envelope_adsr(draft, *engine);
}

}  // namespace tonvel_ui::core
