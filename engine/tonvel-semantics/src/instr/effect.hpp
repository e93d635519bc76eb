#pragma once
// One line of an `effects` block turned into the effect record of a strip.

#include <optional>

#include "instr/resolver.hpp"
#include "tonvel_ir/music/strip.hpp"

namespace tonvel_semantics::instr {

// The effect of the line, or nothing when any part of it was refused. Every
// argument is checked, so one line reports all of its bad arguments; an
// unknown preset ends the line before its arguments.
std::optional<tonvel_ir::music::EffectSpec> effect_spec(Resolver& r,
                                                        const tonvel_parser::ast::EffectItem& item);

}  // namespace tonvel_semantics::instr
