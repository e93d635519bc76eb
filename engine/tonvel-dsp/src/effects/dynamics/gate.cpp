/*
 * A noise gate with hysteresis and hold. A peak envelope of the louder channel opens the gate at
 * the threshold. Once the envelope drops 3 dB below the threshold, a hold counter in samples runs
 * down before the gate closes. The open state sets a target of unity or the range gain, and the
 * linear gain moves towards it with the attack or release coefficient. kParams supplies the
 * descriptor, the construction defaults and the bounds given to level_in_range in set_param.
 * prepare and reset leave the gate closed at the range gain.
 */
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/effects/dynamics/gate.hpp"

#include <algorithm>
#include <cmath>

#include "effects/dynamics/detector.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_dsp::effects::dynamics {

namespace {

using namespace tonvel_dsp::params;
using P = Gate::Param;

constexpr ParamRow kParams[] = {
    num(P::Threshold, "threshold", ParamUnit::Decibel, true, "Level that opens the gate.", -90, 0,
        -50),
    num(P::Attack, "attack", ParamUnit::Seconds, true, "Opening time constant.", 0.0001, 0.1,
        0.001),
    num(P::Hold, "hold", ParamUnit::Seconds, true,
        "Time the gate stays open after the level falls.", 0, 2, 0.05),
    num(P::Release, "release", ParamUnit::Seconds, true, "Closing time constant.", 0.005, 3, 0.1),
    num(P::Range, "range", ParamUnit::Decibel, true, "Gain applied while the gate is closed.", -90,
        0, -80),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Gate::desc() {
  std::vector<ParamDesc> params = param_descs(kParams);
  std::vector<PresetDesc> presets;
  presets.push_back(
      preset("tight", "Drums.", {{"threshold", -35}, {"hold", 0.02}, {"release", 0.05}}));
  presets.push_back(preset("soft", "Halve the noise floor.",
                           {{"threshold", -55}, {"range", -12}, {"release", 0.3}}));
  return effects::desc("gate", "Gate", "dynamics",
                       "Noise gate: attenuates by `range` when the level stays below the "
                       "threshold. Opens at the threshold, closes 3 dB below it after the hold "
                       "time.",
                       0.0, 1.0, std::move(params), std::move(presets), 0);
}

Gate::Gate() {
  apply_defaults(*this, desc());
  reset();
}

void Gate::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  reset();
}

void Gate::reset() {
  envelope_ = 0.0f;
  // The gain starts at the range gain from the range_ in force at this call.
  gain_ = db_to_gain(range_);
  hold_counter_ = 0;
  open_ = false;
}

void Gate::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Threshold: threshold_ = value; break;
    case P::Attack: attack_ = value; break;
    case P::Hold: hold_ = value; break;
    case P::Release: release_ = value; break;
    case P::Range: range_ = value; break;
    case P::Count: break;
  }
}

void Gate::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  const float open_level = db_to_gain(threshold_);
  // Threshold −50 opens at −50 dB. The hold runs only under −53 dB, and levels in between keep the
  // current state.
  const float close_level = db_to_gain(threshold_ - 3.0f);
  const float closed_gain = db_to_gain(range_);
  const float a = time_coefficient(attack_, sample_rate_);
  const float r = time_coefficient(release_, sample_rate_);
  const float fall = time_coefficient(kEnvelopeFallSeconds, sample_rate_);
  // 48000 Hz × 0.05 s gives 2400 samples of hold.
  const uint32_t hold_length = tonvel_base::saturating_cast<uint32_t>(sample_rate_ * hold_);
  for (std::size_t i = 0; i < n; ++i) {
    envelope_ =
        core::flush(follow_peak(envelope_, std::max(std::fabs(left[i]), std::fabs(right[i])), fall));
    float target;
    if (envelope_ >= open_level) {
      open_ = true;
      // Reloading on every loud sample times the hold from the last sample at or above the open
      // level.
      hold_counter_ = hold_length;
      target = 1.0f;
    } else {
      if (envelope_ < close_level) {
        // The gate closes on the first sample below the close level that finds the counter already
        // at zero.
        if (hold_counter_ > 0) {
          --hold_counter_;
        } else {
          open_ = false;
        }
      }
      target = open_ ? 1.0f : closed_gain;
    }
    // Smoothing is in linear gain. Rising towards open uses attack, and falling uses release.
    gain_ = core::flush(target + (gain_ - target) * (gain_ < target ? a : r));
    left[i] *= gain_;
    right[i] *= gain_;
  }
}

}  // namespace tonvel_dsp::effects::dynamics
