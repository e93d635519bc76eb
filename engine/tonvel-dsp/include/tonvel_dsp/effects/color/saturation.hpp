#pragma once
// The `saturation` effect: a two-times oversampled soft saturation.

#include <cstdint>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_dsp/filter/oversampler2x.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::color {

// tanh(g·v)/g at twice the rate: unity slope at zero for every drive, so
// small signals pass unchanged and peaks round off towards ±1/g.
class Saturation final : public effect::Effect {
 public:
  enum class Param : uint32_t { Drive, Count };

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

}  // namespace tonvel_dsp::effects::color
