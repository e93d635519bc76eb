#pragma once
// Applies an effect node's preset and parameters to a fresh effect.

#include <expected>
#include <string>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_ir/music/strip.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_runtime::plan {

// The preset's numbers, then its choices (each in preset order), then the
// node's own parameters by ascending name: numbers clamped to the parameter's
// range, choices by their position. Stops at the first problem.
[[nodiscard]] std::expected<void, std::string> configure_effect(tonvel_dsp::effect::Effect& effect,
                                                                const tonvel_ir::registry::EffectDesc& desc,
                                                                const tonvel_ir::music::EffectSpec& spec);

}  // namespace tonvel_runtime::plan
