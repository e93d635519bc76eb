#pragma once
// Effects built on short and long delays: the stereo / ping-pong delay, the
// chorus, the flanger and the phaser. Each writes only its wet signal; none
// adds latency, and only the delay reports a tail.

#include <array>
#include <cstdint>
#include <span>

#include "tonvel_dsp/core/delay_line.hpp"
#include "tonvel_dsp/core/lfo.hpp"
#include "tonvel_dsp/effect.hpp"
#include "tonvel_dsp/effects/smoother.hpp"
#include "tonvel_dsp/effects/time_modulated_delay.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_ir/registry.hpp"

namespace tonvel_dsp::effects::time {

// Stereo or ping-pong delay whose feedback path is high-passed at `low_cut`
// and low-passed at `high_cut` once per repeat. A change of `time` glides
// with a 50 ms time constant instead of jumping.
// Parameters: 0 time (s), 1 feedback, 2 mode (choice), 3 low_cut (Hz),
// 4 high_cut (Hz).
class Delay final : public effect::Effect {
 public:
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

// Two detuned voices per channel read from slowly modulated delays; the right
// channel's modulators run a quarter cycle ahead for width.
// Parameters: 0 rate (Hz), 1 depth (s), 2 delay (s), 3 feedback.
class Chorus final : public effect::Effect {
 public:
  Chorus();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  void set_increments();

  ModulatedDelay lines_;
  // Voice A left, voice B left, voice A right, voice B right.
  std::array<core::Lfo, 4> lfos_;
  float rate_ = 0.8f;
  float depth_ = 0.003f;
  float delay_ = 0.012f;
  float feedback_ = 0.0f;
  float sample_rate_ = 48000.0f;
};

// Swept comb filter: a short delay modulated by a triangle, with signed
// feedback. The right channel's sweep runs `stereo_phase` degrees ahead.
// Parameters: 0 rate (Hz), 1 depth (s), 2 delay (s), 3 feedback,
// 4 stereo_phase (degrees).
class Flanger final : public effect::Effect {
 public:
  Flanger();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  ModulatedDelay lines_;
  std::array<core::Lfo, 2> lfos_;  // left, right
  float sample_rate_ = 48000.0f;
  float rate_ = 0.25f;
  float depth_ = 0.002f;
  float delay_ = 0.001f;
  float feedback_ = 0.5f;
  float stereo_phase_ = 90.0f;
};

// A chain of 2 to 12 first-order all-passes whose corner is swept by a sine,
// with signed feedback around the chain.
// Parameters: 0 rate (Hz), 1 depth, 2 centre (Hz), 3 feedback, 4 stages,
// 5 stereo_phase (degrees).
class Phaser final : public effect::Effect {
 public:
  static constexpr uint32_t kMaxStages = 12;

  Phaser();
  static tonvel_ir::registry::EffectDesc desc();

  void prepare(float sample_rate, uint32_t max_block) override;
  void reset() override;
  void set_param(uint32_t index, float value) override;
  void process(std::span<float> left, std::span<float> right) override;

 private:
  std::array<core::Lfo, 2> lfos_;  // left, right
  float sample_rate_ = 48000.0f;
  float rate_ = 0.4f;
  float depth_ = 0.7f;
  float centre_ = 800.0f;
  float feedback_ = 0.4f;
  float stages_ = 6.0f;
  float stereo_phase_ = 90.0f;
  std::array<std::array<float, kMaxStages>, 2> states_{};  // all-pass states per channel
  std::array<float, 2> last_{0.0f, 0.0f};
  std::array<float, 2> coefficient_{0.0f, 0.0f};  // held between updates
};

}  // namespace tonvel_dsp::effects::time
