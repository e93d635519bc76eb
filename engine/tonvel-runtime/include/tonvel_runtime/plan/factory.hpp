#pragma once
// Where a preparation gets its instruments and effects. The library's own
// RegistryFactory serves the engines and effects of the registries; tests
// give their own to watch what the renderer does.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_instruments/instrument.hpp"
#include "tonvel_ir/music/instrument.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_runtime::plan {

class Factory {
 public:
  virtual ~Factory() = default;
  // The instrument of a track, or the reason it cannot be made.
  [[nodiscard]] virtual std::expected<tonvel_instruments::instrument::InstrumentPtr, std::string> instrument(
      const tonvel_ir::music::InstrumentSpec& spec, std::uint64_t seed, double tuning_hz) = 0;
  virtual std::optional<tonvel_ir::registry::EngineDesc> engine_desc(std::string_view model) = 0;
  // nullptr for an effect the factory cannot make.
  virtual tonvel_dsp::effect::EffectPtr effect(std::string_view name) = 0;
  virtual std::optional<tonvel_ir::registry::EffectDesc> effect_desc(std::string_view name) = 0;
};

// Stateless: forwards to the instrument engines and the effect library.
class RegistryFactory final : public Factory {
 public:
  [[nodiscard]] std::expected<tonvel_instruments::instrument::InstrumentPtr, std::string> instrument(
      const tonvel_ir::music::InstrumentSpec& spec, std::uint64_t seed, double tuning_hz) override;
  std::optional<tonvel_ir::registry::EngineDesc> engine_desc(std::string_view model) override;
  tonvel_dsp::effect::EffectPtr effect(std::string_view name) override;
  std::optional<tonvel_ir::registry::EffectDesc> effect_desc(std::string_view name) override;
};

}  // namespace tonvel_runtime::plan
