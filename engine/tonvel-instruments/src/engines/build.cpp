/*
 * Produces the failure result for an engine whose model is unavailable, reporting any
 * parameter-resolution error in preference to the generic unavailability message.
 */
#include "engines/build.hpp"

#include <fmt/format.h>

#include "params/resolve.hpp"

namespace tonvel_instruments::engines {

BuildResult not_built(const tonvel_ir::registry::EngineDesc& desc, const InstrumentSpec& spec) {
  if (auto resolved = params::resolve(desc, spec); !resolved) {
    return std::unexpected(std::move(resolved.error()));
  }
  // Reached only when the spec resolves cleanly; the resolved parameters are discarded.
  return std::unexpected(fmt::format("instrument '{}': model '{}' is not available in this build",
                                     spec.name, spec.model));
}

}  // namespace tonvel_instruments::engines
