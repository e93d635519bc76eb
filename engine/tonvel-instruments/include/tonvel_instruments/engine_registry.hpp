#pragma once
// The two entry points of the instrument engines for the rest of the system:
// the descriptors of every engine (for the compiler's registry) and the
// factory of playable instruments (for the audio runtime). Both run off the
// audio thread.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "tonvel_instruments/instrument.hpp"
#include "tonvel_ir/music/instrument.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::instrument {

// The sixteen engine descriptors, in table order (piano … patch).
std::vector<tonvel_ir::registry::EngineDesc> engine_registry();

// One instrument for a track: the engine named by `spec.model`, with the
// `InstrumentSpec`'s parameters resolved, or the message for the user. The
// tuning reference (Hz) must be finite and within [200, 1000].
[[nodiscard]] std::expected<InstrumentPtr, std::string> create_instrument(const tonvel_ir::music::InstrumentSpec& spec,
                                                                          double tuning, uint64_t seed);

}  // namespace tonvel_instruments::instrument
