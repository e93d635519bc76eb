#pragma once
// The catalogue of the sixteen instrument engines, in registry order: for
// each, its descriptor and the function that builds a playable instrument.

#include <vector>

#include "engines/build.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines {

struct EngineRow {
  tonvel_ir::registry::EngineDesc desc;
  BuildFn build;
};

// The sixteen rows, built anew on every call.
std::vector<EngineRow> table();

// The descriptor column of the table.
std::vector<tonvel_ir::registry::EngineDesc> descriptors();

// Checks the tuning reference (finite, within [200, 1000] Hz), then builds
// the engine whose model is the `InstrumentSpec`'s, matched byte for byte.
[[nodiscard]] BuildResult create(const InstrumentSpec& spec, double tuning, uint64_t seed);

}  // namespace tonvel_instruments::engines
