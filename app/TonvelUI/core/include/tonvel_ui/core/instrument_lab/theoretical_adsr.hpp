#pragma once
// The envelope a draft's parameters ask for, drawn beside the measured one:
// for a patch instrument the constants of its amplitude envelope's "adsr"
// node, for other engines the "envelope.*" parameters of an "adsr" envelope.

#include <optional>

#include "tonvel_ui/core/envelope_plot.hpp"
#include "tonvel_ui/core/instrument_lab/instrument_draft.hpp"
#include "tonvel_ui/core/instrument_lab/patch_graph.hpp"
#include "tonvel_ui/core/lab_registry.hpp"

namespace tonvel_ui::core {

// None without an engine; for the patch model, none without the read-back
// `patch`, without an "adsr" amplitude-envelope node, or when one of its
// four ports is fed by a node or the note; for other models, none unless
// the envelope kind is "adsr" (the draft's choice, else, without a preset,
// the engine's default) and each of the four times and the level is known.
std::optional<ADSRSpec> theoretical_adsr(const InstrumentDraft& draft, const LabEngine* engine,
                                         const std::optional<PatchGraph>& patch, const LabRegistry& registry);

// The envelope of a draft of a model other than the patch: none unless the
// envelope kind is "adsr" (the draft's choice, else, without a preset, the
// engine's default) and each of the four times and the level is the draft's
// value or the engine's default.
std::optional<ADSRSpec> engine_envelope_adsr(const InstrumentDraft& draft, const LabEngine& engine);

}  // namespace tonvel_ui::core
