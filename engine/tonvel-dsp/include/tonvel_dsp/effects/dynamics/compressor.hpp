#pragma once
// The `compressor` effect. Detection is stereo-linked (the larger of |left|
// and |right|) and both channels get the same gain.

#include <cstdint>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::dynamics {

// Feed-forward compressor with a soft knee; the gain change (dB, never
// positive) is smoothed per sample with the attack time while the reduction
// grows and the release time while it shrinks.
class Compressor final : public effect::Effect {
 public:
  enum class Param : uint32_t { Threshold, Ratio, Attack, Release, Knee, Makeup, Count };

  static tonvel_ir::registry::EffectDesc desc();

  Compressor();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  float threshold_ = 0.0f;  // dB
  float ratio_ = 1.0f;
  float attack_ = 0.0f;   // s
  float release_ = 0.0f;  // s
  float knee_ = 0.0f;     // dB
  float makeup_ = 0.0f;   // dB
  float sample_rate_ = 48000.0f;
  float gain_db_ = 0.0f;
};

}  // namespace tonvel_dsp::effects::dynamics
