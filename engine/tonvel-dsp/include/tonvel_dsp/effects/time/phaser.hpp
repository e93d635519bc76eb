#pragma once
// The `phaser` effect.

#include <cstdint>
#include <span>
#include <array>

#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::time {

// A chain of 2 to 12 first-order all-passes whose corner is swept by a sine,
// with signed feedback around the chain.
class Phaser final : public effect::Effect {
 public:
  enum class Param : uint32_t { Rate, Depth, Centre, Feedback, Stages, StereoPhase, Count };

  static constexpr uint32_t kMaxStages = 12;

  Phaser();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  std::array<core::Lfo, 2> lfos_;  // left, right
  float sample_rate_ = 48000.0f;
  float rate_ = 0.4f;
  float depth_ = 0.7f;
  float centre_ = 800.0f;
  float feedback_ = 0.4f;
  float stages_ = 6.0f;
  float stereo_phase_ = 90.0f;
  std::array<std::array<float, kMaxStages>, 2> states_{};  // all-pass states per channel
  std::array<float, 2> last_{0.0f, 0.0f};
  std::array<float, 2> coefficient_{0.0f, 0.0f};  // held between updates
};

}  // namespace tonvel_dsp::effects::time
