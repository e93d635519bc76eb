#pragma once
// The `distortion` effect: a four-times oversampled waveshaper.

#include <cstdint>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/color/oversampler4x.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::color {

// Drive → waveshaper at 4x → (DC blocker in asym mode) → 6 dB/octave tone
// low-pass → output gain. Drive and output glide with a 10 ms time constant.
class Distortion final : public effect::Effect {
 public:
  enum class Param : uint32_t { Drive, Mode, Tone, Output, Count };
  // The alternatives of `mode`, in choice order.
  enum class Mode : uint32_t { Soft, Hard, Fold, Asym };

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
  Mode mode_ = Mode::Soft;
  float tone_coefficient_ = 0.0f;
  float dc_pole_ = 0.0f;
  float sample_rate_ = 48000.0f;
  Smoother drive_;
  Smoother output_;
  float tone_ = 8000.0f;  // Hz
};

}  // namespace tonvel_dsp::effects::color
