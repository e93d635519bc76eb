#include "tonvel_dsp/effects/time/chorus.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/params/param_table.hpp"
#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::effects::time {

namespace {

using namespace tonvel_dsp::params;
using P = Chorus::Param;

// Voice B runs this much faster than voice A, so the two never lock.
constexpr float kVoiceBRatio = 1.31f;
// Longest centre delay plus deviation the lines hold, in seconds.
constexpr float kLineSeconds = 0.07f;
// Start phases of voice A left, B left, A right, B right: the right voices a
// quarter cycle after the left ones (quadrature), B half a cycle after A.
constexpr float kStartPhases[4] = {0.0f, 0.5f, 0.25f, 0.75f};

constexpr ParamRow kParams[] = {
    num(P::Rate, "rate", ParamUnit::Hertz, true, "Modulation rate.", 0.01, 10, 0.8),
    num(P::Depth, "depth", ParamUnit::Seconds, true, "Peak deviation of the delay time.", 0, 0.01,
        0.003),
    num(P::Delay, "delay", ParamUnit::Seconds, true, "Centre delay time.", 0.001, 0.05, 0.012),
    num(P::Feedback, "feedback", ParamUnit::Ratio, true, "Fraction of the wet signal fed back.", 0,
        0.7, 0),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Chorus::desc() {
  return effects::desc(
      "chorus", "Chorus", "modulation",
      "Two detuned voices per channel from slowly modulated delays; left and right move in "
      "quadrature for width.",
      0.0, 0.5,
      param_descs(kParams),
      {
          preset("lush", "Wide and slow.", {{"rate", 0.4}, {"depth", 0.005}, {"delay", 0.018}}),
          preset("shimmer", "Fast and shallow.", {{"rate", 2.5}, {"depth", 0.001}, {"delay", 0.008}}),
      },
      0);
}

Chorus::Chorus() {
  core::prepare_lfos(lfos_, sample_rate_);
  reset();
}

void Chorus::set_increments() {
  for (size_t k = 0; k < lfos_.size(); ++k) {
    lfos_[k].set_shape(core::LfoShape::Sine);
    lfos_[k].set_rate(k % 2 == 0 ? rate_ : kVoiceBRatio * rate_);
  }
}

void Chorus::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  lines_.prepare(kLineSeconds, sample_rate);
  core::prepare_lfos(lfos_, sample_rate);
  reset();
}

void Chorus::reset() {
  lines_.reset();
  for (size_t k = 0; k < lfos_.size(); ++k) lfos_[k].set_phase(kStartPhases[k]);
  set_increments();
}

void Chorus::process(std::span<float> left, std::span<float> right) {
  const size_t frames = block_frames(left, right);
  const float centre = sample_rate_ * delay_;
  // The swing never takes a read closer than the minimum delay to the write.
  const float swing =
      std::fmax(std::fmin(depth_ * sample_rate_, centre - ModulatedDelay::kMinDelay), 0.0f);
  const core::Lanes centre_lanes = core::all_lanes(centre);
  const core::Lanes swing_lanes = core::all_lanes(swing);
  // The modulators' values of a stretch of frames, one frame's four side by
  // side in the order of the reads (and of lfos_), then the read delays.
  constexpr size_t kStretch = 64;
  float mod[kStretch * 4];
  for (size_t start = 0; start < frames; start += kStretch) {
    const size_t n = std::min(kStretch, frames - start);
    core::Lfo::next_blocks(lfos_, mod, n);
    for (size_t i = 0; i < n; ++i) {
      core::store_lanes(mod + 4 * i, centre_lanes + swing_lanes * core::load_lanes(mod + 4 * i));
    }
    lines_.process_pairs(mod, feedback_, left.data() + start, right.data() + start, n,
                         core::best_simd_level());
  }
}

void Chorus::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Rate:
      rate_ = value;
      set_increments();
      break;
    case P::Depth:
      depth_ = value;
      break;
    case P::Delay:
      delay_ = value;
      break;
    case P::Feedback:
      feedback_ = value;
      break;
    case P::Count:
      break;
  }
}

}  // namespace tonvel_dsp::effects::time
