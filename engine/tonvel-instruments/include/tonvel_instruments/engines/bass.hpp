#pragma once
// The bass engine: an electric waveguide bass and a subtractive synth bass.

#include "tonvel_instruments/engines/build.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::bass {

tonvel_ir::registry::EngineDesc desc();
BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

}  // namespace tonvel_instruments::engines::bass
