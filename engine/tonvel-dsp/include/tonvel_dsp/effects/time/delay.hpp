#pragma once
// The `delay` effect.

#include <cstdint>
#include <span>

#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::time {

// Stereo or ping-pong delay whose feedback path is high-passed at `low_cut`
// and low-passed at `high_cut` once per repeat. A change of `time` glides
// with a 50 ms time constant instead of jumping.
class Delay final : public effect::Effect {
 public:
  enum class Param : uint32_t { Time, Feedback, Mode, LowCut, HighCut, Count };

  Delay();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void set_choice(uint32_t index, uint32_t choice) override;
  void process(std::span<float> left, std::span<float> right) override;
  // The time for the repeats to fall by 60 dB, at most 60 s.
  float tail_seconds() const override;

 private:
  void update_low_cut();
  void update_high_cut();

  core::DelayLine left_;
  core::DelayLine right_;
  filter::OnePole low_cut_left_;
  filter::OnePole low_cut_right_;
  filter::OnePole high_cut_left_;
  filter::OnePole high_cut_right_;
  float sample_rate_ = 48000.0f;
  Smoother delay_samples_;  // the delay time in samples, gliding
  float time_ = 0.25f;
  float feedback_ = 0.35f;
  float low_cut_ = 20.0f;
  float high_cut_ = 12000.0f;
  bool ping_pong_ = false;
};

}  // namespace tonvel_dsp::effects::time
