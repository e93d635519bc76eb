#pragma once
// The drum engines: synthesised kick, snare and hi-hat.

#include "tonvel_instruments/engines/build.hpp"
#include <string>
#include <vector>

#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::drums {

// "normal" and "accent", shared by the three drums.
std::vector<std::string> drum_articulations();
tonvel_ir::registry::EngineDesc kick_desc();
BuildResult kick_build(const InstrumentSpec& spec, double tuning, uint64_t seed);
tonvel_ir::registry::EngineDesc snare_desc();
BuildResult snare_build(const InstrumentSpec& spec, double tuning, uint64_t seed);
tonvel_ir::registry::EngineDesc hihat_desc();
BuildResult hihat_build(const InstrumentSpec& spec, double tuning, uint64_t seed);

}  // namespace tonvel_instruments::engines::drums
