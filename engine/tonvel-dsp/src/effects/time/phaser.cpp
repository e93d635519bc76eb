/*
 * Phases a stereo signal: each channel runs its input plus signed feedback of its previous output
 * through an even chain of first-order all-pass stages, whose shared coefficient follows a sine
 * LFO. The corner frequency swings around the centre by octaves set by depth, and it is turned
 * into the all-pass coefficient every few samples. reset restarts the LFOs with the right one
 * offset by stereo_phase and zeroes all stage and feedback state. prepare stores the rate and then
 * resets.
 */
#include "tonvel_dsp/effects/time/phaser.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_dsp::effects::time {

namespace {

using namespace tonvel_dsp::params;
using P = Phaser::Param;

using tonvel_base::f32::kPi;
// process clamps the feedback to plus or minus this, so the loop around the unit-gain all-pass
// chain stays below unity.
constexpr float kMaxFeedback = 0.9f;
constexpr float kMinCorner = 20.0f;  // Hz
// The corner stays below this fraction of the rate, where tan is still tame.
constexpr float kMaxCornerRatio = 0.45f;
// The all-pass coefficient is recomputed every this many samples.
constexpr size_t kUpdateInterval = 4;

// trunc(stages) limited to [2, 12] and rounded down to even: two stages make
// one notch.
uint32_t stage_count(float stages) {
  int32_t n = tonvel_base::saturating_cast<int32_t>(stages);
  n = std::min<int32_t>(std::max<int32_t>(n, 2), static_cast<int32_t>(Phaser::kMaxStages));
  // For example, 7.6 truncates to 7, stays inside the limits and loses its low bit to give 6; 1 is
  // raised to 2.
  return static_cast<uint32_t>(n) & ~1u;
}

constexpr ParamRow kParams[] = {
    num(P::Rate, "rate", ParamUnit::Hertz, true, "Sweep rate.", 0.01, 10, 0.4),
    num(P::Depth, "depth", ParamUnit::Ratio, true, "Sweep range (1 = +/- two octaves).", 0, 1, 0.7),
    num(P::Centre, "centre", ParamUnit::Hertz, true, "Centre frequency of the sweep.", 100, 5000,
        800),
    num(P::Feedback, "feedback", ParamUnit::Scalar, true, "Signed feedback around the chain.", -0.9,
        0.9, 0.4),
    num(P::Stages, "stages", ParamUnit::Count, true,
        "Number of all-pass stages (even values; two stages per notch).", 2, 12, 6),
    num(P::StereoPhase, "stereo_phase", ParamUnit::Degrees, true,
        "Phase offset of the right channel's sweep.", 0, 180, 90),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Phaser::desc() {
  return effects::desc(
      "phaser", "Phaser", "modulation",
      "Swept all-pass chain with feedback. At depth 1 the corner moves two octaves either side of "
      "the centre.",
      0.0, 0.5,
      param_descs(kParams),
      {
          preset("slow_swirl", "Gentle movement.", {{"rate", 0.15}, {"depth", 0.8}, {"stages", 4}}),
          preset("vibe", "Faster and resonant.", {{"rate", 1.6}, {"feedback", 0.7}, {"stages", 8}}),
      },
      0);
}

Phaser::Phaser() {
  core::prepare_lfos(lfos_, sample_rate_);
  reset();
}

void Phaser::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  core::prepare_lfos(lfos_, sample_rate);
  reset();
}

void Phaser::reset() {
  core::start_stereo_lfos(lfos_, core::LfoShape::Sine, rate_, stereo_phase_);
  for (auto& channel : states_) channel.fill(0.0f);
  last_ = {0.0f, 0.0f};
}

void Phaser::process(std::span<float> left, std::span<float> right) {
  const size_t frames = block_frames(left, right);
  // The stage count, feedback and corner ceiling hold for the whole block. The first frame of
  // every block recomputes the coefficient because i restarts at 0.
  const uint32_t n = stage_count(stages_);
  const float fb = std::fmin(std::fmax(feedback_, -kMaxFeedback), kMaxFeedback);
  // At 48 kHz the ceiling is 21.6 kHz, below half the rate, where tan stays finite.
  const float top = kMaxCornerRatio * sample_rate_;
  std::span<float> io[2] = {left, right};
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < 2; ++c) {
      // The LFO advances every frame, even when its value goes unused, so the sweep speed does not
      // depend on the update interval.
      const float v = lfos_[c].next();
      if (i % kUpdateInterval == 0) {
        // At depth 1 the corner moves two octaves either side of the centre.
        const float fc =
            std::fmin(std::fmax(centre_ * std::exp2(2.0f * depth_ * v), kMinCorner), top);
        // At 48 kHz a 12 kHz corner gives t = tan(pi/4) = 1 and a = 0. Lower corners give a
        // negative a that tends to -1, and higher ones a positive a below 1.
        const float t = std::tan(kPi * fc / sample_rate_);
        coefficient_[c] = (t - 1.0f) / (t + 1.0f);
      }
      const float a = coefficient_[c];
      // last_ holds the channel's output from the previous frame, so the feedback arrives one
      // sample late.
      float x = io[c][i] + fb * last_[c];
      std::array<float, kMaxStages>& s = states_[c];
      for (uint32_t k = 0; k < n; ++k) {
        // Each stage computes y = a x + s and stores s = x - a y, a unit-gain all-pass, and its
        // output feeds the next stage.
        const float y = a * x + s[k];
        s[k] = core::flush(x - a * y);
        x = y;
      }
      // The feedback state is flushed like every other stored state, so one
      // non-finite input sample cannot keep the chain non-finite for good.
      last_[c] = core::flush(x);
      io[c][i] = x;
    }
  }
}

void Phaser::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Rate:
      rate_ = value;
      // A rate change reaches the running LFOs at once.
      for (core::Lfo& lfo : lfos_) lfo.set_rate(value);
      break;
    case P::Depth:
      depth_ = value;
      break;
    case P::Centre:
      centre_ = value;
      break;
    case P::Feedback:
      feedback_ = value;
      break;
    case P::Stages:
      stages_ = value;
      break;
    case P::StereoPhase:
      // Takes effect at the next reset or prepare.
      stereo_phase_ = value;
      break;
    case P::Count:
      break;
  }
}

}  // namespace tonvel_dsp::effects::time
