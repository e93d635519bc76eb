#pragma once
// The `tremolo` effect, meant to be used fully wet.

#include <cstdint>
#include <span>
#include <array>

#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::spatial {

// Periodic change of level; the modulator is smoothed over 2 ms so the
// square shape does not click. The right channel runs `stereo_phase` degrees
// ahead.
class Tremolo final : public effect::Effect {
 public:
  enum class Param : uint32_t { Rate, Depth, StereoPhase, Shape, Count };

  Tremolo();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void set_choice(uint32_t index, uint32_t choice) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  void apply_shape_and_rate();

  std::array<core::Lfo, 2> lfos_;  // left, right
  std::array<Smoother, 2> gains_;
  uint32_t shape_ = 0;
  float rate_ = 5.0f;
  float depth_ = 0.5f;
  float stereo_phase_ = 0.0f;
};

}  // namespace tonvel_dsp::effects::spatial
