#pragma once
// The seven-band parametric equaliser `eq`.

#include <array>
#include <cstdint>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/filter/biquad.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::eq {

// Low cut, low shelf, three peaks, high shelf and high cut, each a pair of
// biquads (left, right). A band is only in the chain while it does
// something, so a flat equaliser passes its input bit for bit. Parameter
// changes glide to the new design over 256 samples.
class Eq final : public effect::Effect {
 public:
  enum class Param : uint32_t {
    LowCut, LowFreq, LowGain,
    Mid1Freq, Mid1Gain, Mid1Q,
    Mid2Freq, Mid2Gain, Mid2Q,
    Mid3Freq, Mid3Gain, Mid3Q,
    HighFreq, HighGain, HighCut,
    Count
  };
  static constexpr uint32_t kBands = 7;
  static constexpr uint32_t kParamCount = static_cast<uint32_t>(Param::Count);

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
  std::array<float, kParamCount> params_{};
  std::array<bool, kBands> active_{};
  std::array<bool, kBands> dirty_{};
  std::array<bool, kBands> first_{};
};

}  // namespace tonvel_dsp::effects::eq
