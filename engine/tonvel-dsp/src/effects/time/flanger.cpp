/*
 * Flanges a stereo signal: each channel reads a short delay line at a time swept by its own
 * triangle LFO, hands the input, the clamped feedback and that read to the line's write, and
 * outputs only the read. prepare sizes the lines and LFOs for the sample rate and then resets,
 * which restarts both LFOs with the right one offset by stereo_phase. set_param only stores
 * values, and process reads them at the start of each block.
 */
#include "tonvel_dsp/effects/time/flanger.hpp"

#include <cmath>

#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/params/param_table.hpp"
#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::effects::time {

namespace {

using namespace tonvel_dsp::params;
using P = Flanger::Param;

// process clamps the feedback to plus or minus this, whatever value it was given.
constexpr float kMaxFeedback = 0.95f;
// Longest delay plus sweep the lines hold, in seconds.
constexpr float kLineSeconds = 0.025f;

// At the largest delay and depth, 0.01 s plus 0.01 s, the read reaches 0.02 s back, inside
// kLineSeconds.
constexpr ParamRow kParams[] = {
    num(P::Rate, "rate", ParamUnit::Hertz, true, "Sweep rate.", 0.01, 10, 0.25),
    num(P::Depth, "depth", ParamUnit::Seconds, true, "Sweep range of the delay time.", 0, 0.01,
        0.002),
    num(P::Delay, "delay", ParamUnit::Seconds, true, "Shortest delay time.", 0.0001, 0.01, 0.001),
    num(P::Feedback, "feedback", ParamUnit::Scalar, true, "Signed feedback amount.", -0.95, 0.95,
        0.5),
    num(P::StereoPhase, "stereo_phase", ParamUnit::Degrees, true,
        "Phase offset of the right channel's sweep.", 0, 180, 90),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Flanger::desc() {
  return effects::desc(
      "flanger", "Flanger", "modulation",
      "Swept comb filter from a short modulated delay with feedback (negative feedback inverts the "
      "comb).",
      0.0, 0.5,
      param_descs(kParams),
      {
          preset("jet", "Deep resonant sweep.", {{"rate", 0.1}, {"depth", 0.004}, {"feedback", 0.8}}),
          preset("through_zero_like", "Shallow, inverted.", {{"depth", 0.001}, {"feedback", -0.6}}),
      },
      0);
}

Flanger::Flanger() {
  core::prepare_lfos(lfos_, sample_rate_);
  reset();
}

void Flanger::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  lines_.prepare(kLineSeconds, sample_rate);
  core::prepare_lfos(lfos_, sample_rate);
  reset();
}

void Flanger::reset() {
  lines_.reset();
  core::start_stereo_lfos(lfos_, core::LfoShape::Triangle, rate_, stereo_phase_);
}

void Flanger::process(std::span<float> left, std::span<float> right) {
  const size_t frames = block_frames(left, right);
  const float fb = std::fmin(std::fmax(feedback_, -kMaxFeedback), kMaxFeedback);
  // Both are in samples: at 48 kHz with delay 0.001 s and depth 0.002 s, shortest is 48 and sweep
  // 96, so the read moves between 48 and 144 samples behind.
  const float sweep = depth_ * sample_rate_;
  const float shortest = delay_ * sample_rate_;
  std::span<float> io[2] = {left, right};
  // The channels alternate inside each frame, and index c picks both the LFO and the line.
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < 2; ++c) {
      const float v = lfos_[c].next();
      // From `delay` at the bottom of the triangle to `delay` + `depth` at
      // the top.
      const float y = lines_.read(c, shortest + sweep * (0.5f * v + 0.5f));
      lines_.write(c, io[c][i], fb, y);
      io[c][i] = y;
    }
  }
}

void Flanger::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Rate:
      rate_ = value;
      // A rate change reaches the running LFOs at once, unlike stereo_phase.
      for (core::Lfo& lfo : lfos_) lfo.set_rate(value);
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
    case P::StereoPhase:
      // Takes effect at the next reset or prepare.
      stereo_phase_ = value;
      break;
    case P::Count:
      break;
  }
}

}  // namespace tonvel_dsp::effects::time
