/*
 * A downward expander. A peak envelope with instant rise and a 10 ms fall follows the louder
 * channel. Its distance below the threshold, times ratio − 1 and limited to range, sets a target
 * gain in dB. The gain then approaches that target with the attack coefficient when rising and the
 * release coefficient when falling. The kParams table supplies the descriptor's parameters, the
 * defaults applied at construction and the bounds given to level_in_range before set_param stores
 * a value. prepare and reset restart the envelope at zero and the gain at range.
 */
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/effects/dynamics/expander.hpp"

#include <algorithm>
#include <cmath>

#include "effects/dynamics/detector.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/params/param_table.hpp"
#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::effects::dynamics {

namespace {

using namespace tonvel_dsp::params;
using P = Expander::Param;

constexpr ParamRow kParams[] = {
    num(P::Threshold, "threshold", ParamUnit::Decibel, true,
        "Level below which expansion starts.", -90, 0, -40),
    num(P::Ratio, "ratio", ParamUnit::Scalar, true,
        "Output change in dB per dB of input change below the threshold.", 1, 10, 2),
    num(P::Attack, "attack", ParamUnit::Seconds, true, "Time constant when the gain rises.", 0.0001,
        0.2, 0.002),
    num(P::Release, "release", ParamUnit::Seconds, true, "Time constant when the gain falls.", 0.005,
        3, 0.15),
    num(P::Range, "range", ParamUnit::Decibel, true, "Largest attenuation applied.", -90, 0, -60),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Expander::desc() {
  std::vector<ParamDesc> params = param_descs(kParams);
  std::vector<PresetDesc> presets;
  presets.push_back(preset("subtle", "Lower the bed between phrases.",
                           {{"threshold", -45}, {"ratio", 1.5}, {"range", -18}}));
  return effects::desc("expander", "Expander", "dynamics",
                       "Downward expander: levels below the threshold are pushed further down by "
                       "the ratio, never by more than `range`.",
                       0.0, 1.0, std::move(params), std::move(presets), 0);
}

Expander::Expander() {
  apply_defaults(*this, desc());
  reset();
}

void Expander::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  reset();
}

// Starting at range_ keeps output quiet until the envelope shows level, after which attack lifts
// the gain.
void Expander::reset() {
  envelope_ = 0.0f;
  gain_db_ = range_;
}

void Expander::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  // param_at<P> selects the field. P::Count stores nothing.
  switch (param_at<P>(index)) {
    case P::Threshold: threshold_ = value; break;
    case P::Ratio: ratio_ = value; break;
    case P::Attack: attack_ = value; break;
    case P::Release: release_ = value; break;
    case P::Range: range_ = value; break;
    case P::Count: break;
  }
}

void Expander::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  const float a = time_coefficient(attack_, sample_rate_);
  const float r = time_coefficient(release_, sample_rate_);
  const float fall = time_coefficient(kEnvelopeFallSeconds, sample_rate_);
  const float slope = std::max(ratio_, 1.0f) - 1.0f;
  for (std::size_t i = 0; i < n; ++i) {
    envelope_ =
        core::flush(follow_peak(envelope_, std::max(std::fabs(left[i]), std::fabs(right[i])), fall));
    const float d = level_db(envelope_) - threshold_;
    // Threshold −40 and ratio 2: an envelope at −50 dB gives −10 dB, and silence gives −100,
    // limited to range −60.
    const float target = d >= 0.0f ? 0.0f : std::max(slope * d, range_);
    // gain_db_ < target means the cut is easing, so attack applies; deepening cut uses release.
    gain_db_ = core::flush(target + (gain_db_ - target) * (gain_db_ < target ? a : r));
    const float gain = db_to_gain(gain_db_);
    left[i] *= gain;
    right[i] *= gain;
  }
}

}  // namespace tonvel_dsp::effects::dynamics
