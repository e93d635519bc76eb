#pragma once
// The plucked-string engine: a waveguide string with a pluck or strike and a body.

#include "tonvel_instruments/engines/build.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::plucked {

tonvel_ir::registry::EngineDesc desc();
BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

}  // namespace tonvel_instruments::engines::plucked
