#pragma once
// The tone effects: the seven-band parametric equaliser `eq` and the
// resonant state-variable filter `filter`.

#include <array>
#include <cstdint>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_dsp/filter/biquad.hpp"
#include "tonvel_dsp/filter/svf.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::eq {

// Low cut, low shelf, three peaks, high shelf and high cut, each a pair of
// biquads (left, right). A band is only in the chain while it does
// something, so a flat equaliser passes its input bit for bit. Parameter
// changes glide to the new design over 256 samples.
class Eq final : public effect::Effect {
 public:
  static constexpr uint32_t kBands = 7;
  static constexpr uint32_t kParams = 15;

  static tonvel_ir::registry::EffectDesc desc();

  Eq();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  struct Design {
    filter::BiquadCoefs coefs;
    bool active;
  };
  Design design(uint32_t band) const;
  void mark_all();

  std::array<filter::Biquad, 2 * kBands> biquads_{};  // band b: [2b] left, [2b + 1] right
  float sample_rate_ = 48000.0f;
  std::array<float, kParams> params_{};
  std::array<bool, kBands> active_{};
  std::array<bool, kBands> dirty_{};
  std::array<bool, kBands> first_{};
};

// Low-pass, high-pass, band-pass or notch from one or two cascaded
// state-variable filters. The cutoff glides with a 5 ms one-pole and reaches
// the coefficients every 8 samples.
class Filter final : public effect::Effect {
 public:
  static tonvel_ir::registry::EffectDesc desc();

  Filter();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void set_choice(uint32_t index, uint32_t choice) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  static constexpr uint32_t kCoefficientInterval = 8;

  uint32_t mode_ = 0;  // 0 low-pass, 1 high-pass, 2 band-pass, 3 and above notch
  std::array<filter::Svf, 4> svf_{};  // stage 1 left, stage 1 right, stage 2 left, stage 2 right
  float sample_rate_ = 48000.0f;
  Smoother cutoff_{0.0f, 1000.0f, 1000.0f};  // Hz, gliding towards the parameter
  float resonance_ = 0.70710677f;
  bool two_stage_ = false;
};

}  // namespace tonvel_dsp::effects::eq
