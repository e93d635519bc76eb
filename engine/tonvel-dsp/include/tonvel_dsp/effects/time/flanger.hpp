#pragma once
// The `flanger` effect.

#include <cstdint>
#include <span>
#include <array>

#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/time/modulated_delay.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::time {

// Swept comb filter: a short delay modulated by a triangle, with signed
// feedback. The right channel's sweep runs `stereo_phase` degrees ahead.
class Flanger final : public effect::Effect {
 public:
  enum class Param : uint32_t { Rate, Depth, Delay, Feedback, StereoPhase, Count };

  Flanger();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  ModulatedDelay lines_;
  std::array<core::Lfo, 2> lfos_;  // left, right
  float sample_rate_ = 48000.0f;
  float rate_ = 0.25f;
  float depth_ = 0.002f;
  float delay_ = 0.001f;
  float feedback_ = 0.5f;
  float stereo_phase_ = 90.0f;
};

}  // namespace tonvel_dsp::effects::time
