/*
 * Declares the descriptor and builder of the flute, clarinet and brass engines; each builder takes
 * the spec, tuning reference and seed, as the other engines' builders do.
 */
#pragma once
// The wind engines: flute, clarinet and brass waveguides.

#include "tonvel_instruments/engines/build.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines::winds {

tonvel_ir::registry::EngineDesc flute_desc();
BuildResult flute_build(const InstrumentSpec& spec, double tuning, uint64_t seed);
tonvel_ir::registry::EngineDesc clarinet_desc();
BuildResult clarinet_build(const InstrumentSpec& spec, double tuning, uint64_t seed);
tonvel_ir::registry::EngineDesc brass_desc();
BuildResult brass_build(const InstrumentSpec& spec, double tuning, uint64_t seed);

}  // namespace tonvel_instruments::engines::winds
