#pragma once
// The `gate` effect. Detection is stereo-linked (the larger of |left| and
// |right|) and both channels get the same gain.

#include <cstdint>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::dynamics {

// Noise gate with 3 dB of hysteresis and a hold time: opens when the peak
// envelope reaches the threshold, closes to `range` once it has stayed below
// threshold - 3 dB for the hold time.
class Gate final : public effect::Effect {
 public:
  enum class Param : uint32_t { Threshold, Attack, Hold, Release, Range, Count };

  static tonvel_ir::registry::EffectDesc desc();

  Gate();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  float sample_rate_ = 48000.0f;
  float threshold_ = 0.0f;  // dB
  float attack_ = 0.0f;     // s
  float hold_ = 0.0f;       // s
  float release_ = 0.0f;    // s
  float range_ = 0.0f;      // dB
  float envelope_ = 0.0f;   // linear peak
  float gain_ = 1.0f;       // linear
  uint32_t hold_counter_ = 0;
  bool open_ = false;
};

}  // namespace tonvel_dsp::effects::dynamics
