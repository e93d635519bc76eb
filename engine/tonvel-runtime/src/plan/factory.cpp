/*
 * Connects planning to the instrument and effect registries. Instruments and effects are created
 * by the registry functions. Descriptions are found by a linear search of a registry for a
 * matching model or kind, giving nullopt when nothing matches.
 */
#include "tonvel_runtime/plan/factory.hpp"

#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_instruments/engine_registry.hpp"

namespace tonvel_runtime::plan {

std::expected<tonvel_instruments::instrument::InstrumentPtr, std::string>
RegistryFactory::instrument(const tonvel_ir::music::InstrumentSpec& spec, std::uint64_t seed,
                            double tuning_hz) {
  // The registry function takes tuning before seed, the reverse of this method's parameters.
  return tonvel_instruments::instrument::create_instrument(spec, tuning_hz, seed);
}

std::optional<tonvel_ir::registry::EngineDesc> RegistryFactory::engine_desc(std::string_view model) {
  for (auto& desc : tonvel_instruments::instrument::engine_registry()) {
    // The first description with a matching model wins.
    if (desc.model == model) return std::move(desc);
  }
  return std::nullopt;
}

tonvel_dsp::effect::EffectPtr RegistryFactory::effect(std::string_view name) {
  return tonvel_dsp::effect::create_effect(name);
}

std::optional<tonvel_ir::registry::EffectDesc> RegistryFactory::effect_desc(std::string_view name) {
  for (auto& desc : tonvel_dsp::effect::effect_registry()) {
    if (desc.kind == name) return std::move(desc);
  }
  return std::nullopt;
}

}  // namespace tonvel_runtime::plan
