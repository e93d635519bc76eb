#pragma once
// The drawbar organ engine: additive sines, click, percussion and chiff.

#include "tonvel_instruments/engines/build.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::organ {

tonvel_ir::registry::EngineDesc desc();
BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

}  // namespace tonvel_instruments::engines::organ
