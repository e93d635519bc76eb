#pragma once
// Convolution reverb with synthetic impulse responses.
//
// No recorded space is bundled: each channel's response is synthesised from
// the chosen space, `decay` and `brightness` (see impulse_response.hpp) and
// convolved with no latency, followed by a 12 dB/octave high-pass and
// low-pass. The three structural parameters can change only until the
// effect starts processing after a prepare; the responses are built in
// reset, the one place on the audio path allowed to allocate.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/filter/biquad.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::convolution {

class Convolver;

class Convolution final : public effect::Effect {
 public:
  enum class Param : uint32_t { Space, Decay, Brightness, LowCut, HighCut, Count };

  Convolution();
  ~Convolution() override;
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void set_choice(uint32_t index, uint32_t choice) override;
  void process(std::span<float> left, std::span<float> right) override;
  // Response length / sample rate.
  float tail_seconds() const override;

  // Partition size of the convolvers (0 before the first prepare).
  uint32_t partition_size() const;
  uint32_t response_length() const { return response_length_; }

 private:
  void design_filters();

  std::unique_ptr<Convolver> left_;
  std::unique_ptr<Convolver> right_;
  uint32_t space_ = 2;
  // High-pass left, high-pass right, low-pass left, low-pass right.
  std::array<filter::Biquad, 4> filters_{};
  float low_cut_ = 80.0f;
  float high_cut_ = 16000.0f;
  uint32_t response_length_ = 0;
  float sample_rate_ = 48000.0f;
  float decay_ = 1.0f;
  float brightness_ = 0.5f;
  bool filters_changed_ = true;
  bool response_changed_ = true;
  bool running_ = false;
  // Whether responses are loaded into the convolvers. Processing marks the
  // effect running only then, so a block that comes before the first reset
  // does not freeze the structural parameters with silent convolvers.
  bool loaded_ = false;
  // Which convolver processes first. It swaps whenever a block ends, so
  // the convolver that transformed its block last transforms the next one
  // first, while its bands are still in the cache.
  bool right_first_ = false;
};

}  // namespace tonvel_dsp::effects::convolution
