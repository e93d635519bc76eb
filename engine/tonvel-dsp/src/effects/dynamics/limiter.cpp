/*
 * A look-ahead peak limiter in two stages. process first ramps the input gain across the block,
 * then hands the frames to core_. core_ is built in prepare from the look-ahead frames, the sample
 * rate, release and ceiling. Until prepare, core_ is empty, so process applies only the input gain
 * and latency reports 0. Ceiling and release changes go to the core when it exists and are also
 * stored, so a later prepare builds the core with them.
 */
#include "tonvel_dsp/effects/dynamics/limiter.hpp"

#include <algorithm>
#include <limits>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_dsp::effects::dynamics {

namespace {

using namespace tonvel_dsp::params;
using P = Limiter::Param;

// The look-ahead, which is also the descriptor's latency.
constexpr double kLookaheadSeconds = 0.005;

constexpr ParamRow kParams[] = {
    num(P::Input, "input", ParamUnit::Decibel, true, "Gain applied before limiting.", -12, 24, 0),
    num(P::Ceiling, "ceiling", ParamUnit::Decibel, true, "Maximum output sample peak.", -24, 0, -1),
    num(P::Release, "release", ParamUnit::Seconds, true, "Time constant of the gain recovery.",
        0.005, 1, 0.08),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Limiter::desc() {
  std::vector<ParamDesc> params = param_descs(kParams);
  std::vector<PresetDesc> presets;
  presets.push_back(
      preset("master", "Transparent safety.", {{"ceiling", -1}, {"release", 0.1}}));
  presets.push_back(preset("loud", "Push into the ceiling.",
                           {{"input", 6}, {"ceiling", -0.3}, {"release", 0.05}}));
  return effects::desc("limiter", "Limiter", "dynamics",
                       "Look-ahead brick-wall peak limiter. Sample peaks never exceed the "
                       "ceiling; the gain ramps in over the 5 ms look-ahead, which is reported "
                       "as latency.",
                       kLookaheadSeconds, 1.0, std::move(params), std::move(presets), 0);
}

Limiter::Limiter() {
  apply_defaults(*this, desc());
  input_gain_ = db_to_gain(input_);
}

void Limiter::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  // The same conversion the mixing graph applies to the descriptor latency.
  const tonvel_ir::registry::LatencyDesc latency{kLookaheadSeconds, 0};
  // The sample rate is cast to uint32 before the conversion, and the frame count is then limited
  // to the uint32 range.
  const uint64_t frames =
      latency.samples_at(static_cast<double>(tonvel_base::saturating_cast<uint32_t>(sample_rate)));
  const uint32_t lookahead =
      static_cast<uint32_t>(std::min<uint64_t>(frames, std::numeric_limits<uint32_t>::max()));
  // emplace replaces any earlier core, so a second prepare discards its look-ahead and gain state.
  core_.emplace(lookahead, sample_rate, release_, ceiling_);
  // The ramp starts at the current input target, so the first block after prepare has no gain
  // glide.
  input_gain_ = db_to_gain(input_);
}

void Limiter::reset() {
  if (core_) core_->reset();
  // Snapping to the target means no ramp follows a reset.
  input_gain_ = db_to_gain(input_);
}

void Limiter::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Input:
      // Input is not forwarded to the core. process ramps towards it, starting from the gain the
      // previous block ended on.
      input_ = value;
      break;
    case P::Ceiling:
      ceiling_ = value;
      if (core_) core_->set_ceiling_db(value);
      break;
    case P::Release:
      release_ = value;
      if (core_) core_->set_release(value, sample_rate_);
      break;
    case P::Count:
      break;
  }
}

void Limiter::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  // Ramp the input gain linearly so that it reaches its target at the last
  // frame of the block.
  const float target = db_to_gain(input_);
  const float start = input_gain_;
  // At least 1, so an empty block does not divide by zero.
  const float frames = static_cast<float>(std::max<std::size_t>(n, 1));
  for (std::size_t i = 0; i < n; ++i) {
    // Start 1, target 2 and n = 4 give 1.25, 1.5, 1.75 and 2, so the last frame reaches the
    // target.
    const float g = start + static_cast<float>(i + 1) * (target - start) / frames;
    left[i] *= g;
    right[i] *= g;
  }
  // The next block's ramp starts where this one ended.
  input_gain_ = target;
  // The core receives only the first n frames of each channel, the count both spans were processed
  // to.
  if (core_) core_->process(left.first(n), right.first(n));
}

// The reported latency follows the core's look-ahead, and is 0 before prepare.
uint32_t Limiter::latency() const { return core_ ? core_->lookahead() : 0; }

}  // namespace tonvel_dsp::effects::dynamics
