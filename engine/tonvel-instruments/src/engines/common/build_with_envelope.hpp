#pragma once
// The build of the engines made from their resolved parameters and their
// amplitude-envelope settings alone.

#include <cstdint>
#include <expected>
#include <utility>

#include "engines/build.hpp"
#include "engines/common/env_settings.hpp"
#include "params/resolve.hpp"

namespace tonvel_instruments::engines::common {

// Resolves `spec` against `desc`, reads the envelope settings at E::Param's
// envelope rows (the "natural" envelope only where `natural_offered`) and
// wraps E(parameters, envelope) in its voice manager; a resolution problem
// is returned as is.
template <poly::Engine E>
[[nodiscard]] BuildResult build_with_envelope(const tonvel_ir::registry::EngineDesc& desc, const InstrumentSpec& spec,
                                              bool natural_offered, uint64_t seed) {
  auto resolved = params::resolve(desc, spec);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  const auto env = EnvSettings::read<typename E::Param>(*resolved, natural_offered);
  return boxed(E(std::move(*resolved), env), seed);
}

}  // namespace tonvel_instruments::engines::common
