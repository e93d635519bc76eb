#pragma once
// The resonant state-variable filter effect `filter`.

#include <array>
#include <cstdint>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::eq {

// Low-pass, high-pass, band-pass or notch from one or two cascaded
// state-variable filters. The cutoff glides with a 5 ms one-pole and reaches
// the coefficients every 8 samples.
class Filter final : public effect::Effect {
 public:
  enum class Param : uint32_t { Mode, Cutoff, Resonance, Slope, Count };
  // The alternatives of `mode`, in choice order.
  enum class Mode : uint32_t { LowPass, HighPass, BandPass, Notch };

  static tonvel_ir::registry::EffectDesc desc();

  Filter();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void set_choice(uint32_t index, uint32_t choice) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  static constexpr uint32_t kCoefficientInterval = 8;

  // The block in one response and number of stages; k is the damping.
  template <Mode M, bool TwoStage>
  void run(std::span<float> left, std::span<float> right, std::size_t n, float k);

  Mode mode_ = Mode::LowPass;
  std::array<filter::Svf, 4> svf_{};  // stage 1 left, stage 1 right, stage 2 left, stage 2 right
  float sample_rate_ = 48000.0f;
  Smoother cutoff_{0.0f, 1000.0f, 1000.0f};  // Hz, gliding towards the parameter
  float resonance_ = 0.70710677f;
  bool two_stage_ = false;
};

}  // namespace tonvel_dsp::effects::eq
