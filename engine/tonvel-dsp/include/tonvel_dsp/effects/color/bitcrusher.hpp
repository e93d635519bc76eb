/*
 * Declares the bit crusher effect. Its parameters are bit depth and a downsample factor of at most
 * 64. It keeps one held sample per channel and a single frame counter shared by both channels.
 */
#pragma once
// The `bitcrusher` effect.

#include <cstdint>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::color {

// Word-length reduction and sample holding without any anti-aliasing filter.
class BitCrusher final : public effect::Effect {
 public:
  // Count ends the list and gives the number of parameters.
  enum class Param : uint32_t { Bits, Downsample, Count };

  static constexpr uint32_t kMaxDownsample = 64;

  static tonvel_ir::registry::EffectDesc desc();

  BitCrusher();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  uint32_t downsample_ = 1;
  uint32_t counter_ = 0;
  float held_left_ = 0.0f;
  float held_right_ = 0.0f;
  float bits_ = 24.0f;
};

}  // namespace tonvel_dsp::effects::color
