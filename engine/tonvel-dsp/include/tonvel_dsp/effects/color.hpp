#pragma once
// The colour effects: a four-times oversampled waveshaper, a two-times
// oversampled soft saturation and a bit crusher.

#include <cstdint>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/color_oversampler4x.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_dsp/filter/oversampler2x.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::color {

// Drive → waveshaper at 4x → (DC blocker in asym mode) → 6 dB/octave tone
// low-pass → output gain. Drive and output glide with a 10 ms time constant.
class Distortion final : public effect::Effect {
 public:
  static tonvel_ir::registry::EffectDesc desc();

  // 48000 Hz, drive 12 dB, output 0 dB, tone 8000 Hz, soft curve.
  Distortion();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void set_choice(uint32_t index, uint32_t choice) override;
  void process(std::span<float> left, std::span<float> right) override;
  uint32_t latency() const override { return filter::Oversampler4x::kLatency; }

 private:
  struct Channel {
    filter::Oversampler4x oversampler;
    float tone_state = 0.0f;
    float dc_in = 0.0f;   // previous input of the DC blocker
    float dc_out = 0.0f;  // previous output of the DC blocker
  };
  template <typename Shape>
  void run(std::span<float> left, std::span<float> right, Shape shape, bool block_dc);
  void update_tone();

  Channel left_;
  Channel right_;
  uint32_t mode_ = 0;  // 0 soft, 1 hard, 2 fold, 3 asym
  float tone_coefficient_ = 0.0f;
  float dc_pole_ = 0.0f;
  float sample_rate_ = 48000.0f;
  Smoother drive_;
  Smoother output_;
  float tone_ = 8000.0f;  // Hz
};

// tanh(g·v)/g at twice the rate: unity slope at zero for every drive, so
// small signals pass unchanged and peaks round off towards ±1/g.
class Saturation final : public effect::Effect {
 public:
  static constexpr uint32_t kTaps = 31;

  static tonvel_ir::registry::EffectDesc desc();

  Saturation();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;
  uint32_t latency() const override { return (kTaps - 1) / 2; }

 private:
  filter::Oversampler2x left_;
  filter::Oversampler2x right_;
  Smoother drive_;  // linear gain
};

// Word-length reduction and sample holding without any anti-aliasing filter.
class BitCrusher final : public effect::Effect {
 public:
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
