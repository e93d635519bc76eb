#pragma once
// The bowed-string engine: a waveguide string driven by stick-slip friction.

#include "tonvel_instruments/engines/build.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::bowed {

tonvel_ir::registry::EngineDesc desc();
BuildResult build(const InstrumentSpec& spec, double tuning, uint64_t seed);

}  // namespace tonvel_instruments::engines::bowed
