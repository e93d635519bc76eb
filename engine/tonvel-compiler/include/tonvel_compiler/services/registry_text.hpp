#pragma once
// Registry facts as the editor shows them: the one-line description of a
// parameter, the unit word of a port, and which effect a call in an effects
// block belongs to.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tonvel_ir/registry.hpp"
#include "tonvel_lexer/token.hpp"

namespace tonvel_compiler::services {

// "Hz in [20, 20000], default 1000 — cutoff", "saw | square (default saw) —
// wave shape" or "list of Hz — partials".
std::string param_detail(const tonvel_ir::registry::ParamDesc& param);

// "Hz (default 440) — frequency": a patch-node port.
std::string port_detail(const tonvel_ir::registry::PortDesc& port);

// "dry/wet in [0, 1], default 0.25": the mix every effect call accepts.
std::string mix_detail(const tonvel_ir::registry::EffectDesc& effect);

// The word for a unit kind: "number", "ratio", "dB", "Hz", "s", "st",
// "integer", "deg", "list of Hz", "list of numbers", "choice".
std::string_view unit_word(tonvel_ir::registry::ParamUnit unit);

// The effect a call whose "(" is token `paren` belongs to: the identifier
// before the parenthesis, or, for `reverb hall(`, the one before that.
const tonvel_ir::registry::EffectDesc* effect_of_call(
    const std::vector<tonvel_lexer::Token>& tokens, std::size_t paren,
    const tonvel_ir::registry::Registry& registry);

}  // namespace tonvel_compiler::services
