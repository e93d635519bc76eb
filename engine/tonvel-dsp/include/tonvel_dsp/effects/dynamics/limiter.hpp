#pragma once
// The `limiter` effect: input gain in front of the look-ahead limiter core.

#include <cstdint>
#include <optional>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/dynamics/limiter_core.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::dynamics {

// Brick-wall limiter: input gain (ramped per block), then a LimiterCore with
// a 5 ms look-ahead, reported as latency.
class Limiter final : public effect::Effect {
 public:
  enum class Param : uint32_t { Input, Ceiling, Release, Count };

  static tonvel_ir::registry::EffectDesc desc();

  Limiter();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;
  uint32_t latency() const override;

 private:
  std::optional<limiter_core::LimiterCore> core_;  // made by prepare
  float sample_rate_ = 48000.0f;
  float input_ = 0.0f;     // dB
  float ceiling_ = 0.0f;   // dB
  float release_ = 0.08f;  // s
  float input_gain_ = 1.0f;
};

}  // namespace tonvel_dsp::effects::dynamics
