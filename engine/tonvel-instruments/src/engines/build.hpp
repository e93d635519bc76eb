#pragma once
// What every engine's build function returns, and its shared signature:
// (`InstrumentSpec`, tuning reference in Hz, instrument seed). Notes arrive
// already tuned, so the tuning reference is informational for the engines.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "tonvel_instruments/instrument.hpp"
#include "poly.hpp"
#include "tonvel_ir/music/instrument.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_instruments::engines {

using tonvel_ir::music::InstrumentSpec;
using BuildResult = std::expected<instrument::InstrumentPtr, std::string>;
using BuildFn = BuildResult (*)(const InstrumentSpec& spec, double tuning, uint64_t seed);

// The instrument of an engine whose voice model is not in this build yet:
// the `InstrumentSpec` is still resolved against the descriptor, so its
// mistakes are reported as usual; a sound one gets the message that the
// model cannot be played.
[[nodiscard]] BuildResult not_built(const tonvel_ir::registry::EngineDesc& desc, const InstrumentSpec& spec);

// Wraps an engine value in its voice manager.
template <poly::Engine E>
[[nodiscard]] BuildResult boxed(E engine, uint64_t seed) {
  return std::make_unique<poly::Poly<E>>(std::move(engine), seed);
}

}  // namespace tonvel_instruments::engines
