#pragma once
// The `autopan` effect: constant-power auto-pan, meant to be used fully wet.

#include <cstdint>
#include <span>

#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::spatial {

// Periodic left-right movement with a constant-power balance law; starts at
// the centre.
class AutoPan final : public effect::Effect {
 public:
  enum class Param : uint32_t { Rate, Depth, Shape, Count };

  AutoPan();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void set_choice(uint32_t index, uint32_t choice) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  float rate_ = 0.5f;
  float depth_ = 1.0f;
  uint32_t shape_ = 0;
  core::Lfo lfo_;
};

}  // namespace tonvel_dsp::effects::spatial
