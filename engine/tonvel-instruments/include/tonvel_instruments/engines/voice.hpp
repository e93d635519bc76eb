#pragma once
// The formant voice engine: a glottal source through five formant filters.

#include "tonvel_instruments/engines/build.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::voice {

tonvel_ir::registry::EngineDesc desc();
BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

}  // namespace tonvel_instruments::engines::voice
