#pragma once
// The `expander` effect. Detection is stereo-linked (the larger of |left|
// and |right|) and both channels get the same gain.

#include <cstdint>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::dynamics {

// Downward expander: below the threshold the level falls `ratio` dB per dB,
// never by more than `range`.
class Expander final : public effect::Effect {
 public:
  enum class Param : uint32_t { Threshold, Ratio, Attack, Release, Range, Count };

  static tonvel_ir::registry::EffectDesc desc();

  Expander();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  float sample_rate_ = 48000.0f;
  float threshold_ = 0.0f;  // dB
  float ratio_ = 1.0f;
  float attack_ = 0.0f;    // s
  float release_ = 0.0f;   // s
  float range_ = 0.0f;     // dB
  float envelope_ = 0.0f;  // linear peak
  float gain_db_ = 0.0f;
};

}  // namespace tonvel_dsp::effects::dynamics
