/*
 * Implements both public entry points by forwarding them to the engine table, so descriptors and
 * created instruments come from the same table.
 */
#include "tonvel_instruments/engine_registry.hpp"

#include "engines/table.hpp"

namespace tonvel_instruments::instrument {

std::vector<tonvel_ir::registry::EngineDesc> engine_registry() { return engines::descriptors(); }

std::expected<InstrumentPtr, std::string> create_instrument(const tonvel_ir::music::InstrumentSpec& spec,
                                                            double tuning, uint64_t seed) {
  return engines::create(spec, tuning, seed);
}

}  // namespace tonvel_instruments::instrument
