#pragma once
// The `chorus` effect.

#include <cstdint>
#include <span>
#include <array>

#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/time/modulated_delay.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::time {

// Two detuned voices per channel read from slowly modulated delays; the right
// channel's modulators run a quarter cycle ahead for width.
class Chorus final : public effect::Effect {
 public:
  enum class Param : uint32_t { Rate, Depth, Delay, Feedback, Count };

  Chorus();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  void set_increments();

  ModulatedDelay lines_;
  // Voice A left, voice B left, voice A right, voice B right.
  std::array<core::Lfo, 4> lfos_;
  float rate_ = 0.8f;
  float depth_ = 0.003f;
  float delay_ = 0.012f;
  float feedback_ = 0.0f;
  float sample_rate_ = 48000.0f;
};

}  // namespace tonvel_dsp::effects::time
