#pragma once
// Effects that change the level or placement of a stereo signal without
// delays: mid/side width, constant-power auto-pan and tremolo. All three are
// meant to be used fully wet and report no latency and no tail.

#include <array>
#include <cstdint>
#include <span>

#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::spatial {

// Scales the side signal (L − R) / 2; optionally high-passes it first so the
// bass stays centred. Width changes glide over 10 ms.
// Parameters: 0 width, 1 mono_below (Hz, 0 = off).
class StereoWidth final : public effect::Effect {
 public:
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

// Periodic left-right movement with a constant-power balance law; starts at
// the centre. Parameters: 0 rate (Hz), 1 depth, 2 shape (choice).
class AutoPan final : public effect::Effect {
 public:
  AutoPan();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void set_choice(uint32_t index, uint32_t choice) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  float rate_ = 0.5f;
  float depth_ = 1.0f;
  uint32_t shape_ = 0;
  core::Lfo lfo_;
};

// Periodic change of level; the modulator is smoothed over 2 ms so the
// square shape does not click. The right channel runs `stereo_phase` degrees
// ahead. Parameters: 0 rate (Hz), 1 depth, 2 stereo_phase (degrees),
// 3 shape (choice).
class Tremolo final : public effect::Effect {
 public:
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
