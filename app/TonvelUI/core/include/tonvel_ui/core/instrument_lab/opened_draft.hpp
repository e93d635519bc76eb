#pragma once
// The draft an opened instrument file stands for, read from the program its
// probe compiled to: the engine of the first track's instrument, its preset,
// the parameters the engine knows sorted into values, choices and lists, and
// for a patch instrument the graph written back as source.

#include <expected>
#include <string>
#include <string_view>

#include "tonvel_ui/core/instrument_lab/instrument_draft.hpp"
#include "tonvel_ui/core/lab_registry.hpp"

namespace tonvel_ui::core {

// The error is the sentence the lab shows: the JSON reader's description,
// or lab_text::kUnreadableProgram when the first track holds no instrument
// of an engine the registry knows. `name` is kept as it is.
[[nodiscard]] std::expected<InstrumentDraft, std::string> draft_from_program(
    std::string_view program_json, std::string name, const LabRegistry& registry);

}  // namespace tonvel_ui::core
