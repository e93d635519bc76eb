#pragma once
// The dynamics effects: compressor, look-ahead limiter, noise gate and
// downward expander. Detection is stereo-linked (the larger of |left| and
// |right|) and both channels get the same gain.

#include <cstdint>
#include <optional>
#include <span>

#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/limiter_core.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::dynamics {

// Feed-forward compressor with a soft knee; the gain change (dB, never
// positive) is smoothed per sample with the attack time while the reduction
// grows and the release time while it shrinks.
class Compressor final : public effect::Effect {
 public:
  static tonvel_ir::registry::EffectDesc desc();

  Compressor();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  float threshold_ = 0.0f;  // dB
  float ratio_ = 1.0f;
  float attack_ = 0.0f;   // s
  float release_ = 0.0f;  // s
  float knee_ = 0.0f;     // dB
  float makeup_ = 0.0f;   // dB
  float sample_rate_ = 48000.0f;
  float gain_db_ = 0.0f;
};

// Brick-wall limiter: input gain (ramped per block), then a LimiterCore with
// a 5 ms look-ahead, reported as latency.
class Limiter final : public effect::Effect {
 public:
  static tonvel_ir::registry::EffectDesc desc();

  Limiter();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;
  uint32_t latency() const override;

 private:
  std::optional<limiter_core::LimiterCore> core_;  // made by prepare
  float sample_rate_ = 48000.0f;
  float input_ = 0.0f;     // dB
  float ceiling_ = 0.0f;   // dB
  float release_ = 0.08f;  // s
  float input_gain_ = 1.0f;
};

// Noise gate with 3 dB of hysteresis and a hold time: opens when the peak
// envelope reaches the threshold, closes to `range` once it has stayed below
// threshold - 3 dB for the hold time.
class Gate final : public effect::Effect {
 public:
  static tonvel_ir::registry::EffectDesc desc();

  Gate();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  float sample_rate_ = 48000.0f;
  float threshold_ = 0.0f;  // dB
  float attack_ = 0.0f;     // s
  float hold_ = 0.0f;       // s
  float release_ = 0.0f;    // s
  float range_ = 0.0f;      // dB
  float envelope_ = 0.0f;   // linear peak
  float gain_ = 1.0f;       // linear
  uint32_t hold_counter_ = 0;
  bool open_ = false;
};

// Downward expander: below the threshold the level falls `ratio` dB per dB,
// never by more than `range`.
class Expander final : public effect::Effect {
 public:
  static tonvel_ir::registry::EffectDesc desc();

  Expander();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  float sample_rate_ = 48000.0f;
  float threshold_ = 0.0f;  // dB
  float ratio_ = 1.0f;
  float attack_ = 0.0f;    // s
  float release_ = 0.0f;   // s
  float range_ = 0.0f;     // dB
  float envelope_ = 0.0f;  // linear peak
  float gain_db_ = 0.0f;
};

}  // namespace tonvel_dsp::effects::dynamics
