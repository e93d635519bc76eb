#pragma once
// The `stereo_width` effect: mid/side width, meant to be used fully wet.

#include <cstdint>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::spatial {

// Scales the side signal (L − R) / 2; optionally high-passes it first so the
// bass stays centred. Width changes glide over 10 ms.
class StereoWidth final : public effect::Effect {
 public:
  enum class Param : uint32_t { Width, MonoBelow, Count };

  StereoWidth();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  void update_side_filter();

  filter::OnePole side_low_;  // its low-pass output is subtracted from the side
  float sample_rate_ = 48000.0f;
  Smoother width_;
  float mono_below_ = 0.0f;
};

}  // namespace tonvel_dsp::effects::spatial
