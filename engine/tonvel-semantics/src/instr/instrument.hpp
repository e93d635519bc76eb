#pragma once
// Instruments: a track's instrument name resolved into the engine that plays
// it, the engine's parameter values and, for the patch engine, its graph.
// A name is an instrument definition of the program (possibly derived from a
// base) or directly an engine model of the registry. Every definition is
// resolved once per analyzer; the outcome, failures included, is cached so
// that later uses report nothing again.

#include <memory>

#include "tonvel_ir/music/instrument.hpp"
#include "eval/analyzer.hpp"

namespace tonvel_semantics::instr {

using tonvel_ir::music::InstrumentSpec;

// The shared `InstrumentSpec` of the instrument `name`, or nullptr when there
// is none; the problem has then been reported (now or at the first use).
std::shared_ptr<const InstrumentSpec> resolve_instrument(eval::Analyzer& a,
                                                         const tonvel_parser::ast::Ident& name);

}  // namespace tonvel_semantics::instr
