/*
 * Modulates each channel's level with its own Lfo, passing the modulator through a per-channel
 * smoother before it scales the samples. Both Lfos share shape and rate via apply_shape_and_rate
 * and differ only in start phase, the right one shifted by stereo_phase_. The constructor sets
 * everything up for 48 kHz, and prepare redoes it for the given rate. Both end in reset, which
 * restarts the phases at the top of the wave with the gains at 1.
 */
#include "tonvel_dsp/effects/spatial/tremolo.hpp"

#include <cmath>
#include <string_view>

#include "effects/spatial/shape.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/params/param_table.hpp"
#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::effects::spatial {

namespace {

using namespace tonvel_dsp::params;
using P = Tremolo::Param;

// The modulator is smoothed with this time constant so the square does not
// click.
constexpr float kSmoothSeconds = 0.002f;
// Both Lfos start a quarter cycle in, at the top of the wave: full level.
constexpr float kStartPhase = 0.25f;

constexpr ParamRow kParams[] = {
    num(P::Rate, "rate", ParamUnit::Hertz, true, "Modulation rate.", 0.05, 30, 5),
    num(P::Depth, "depth", ParamUnit::Ratio, true,
        "Depth: at 1 the level falls to silence once per cycle.", 0, 1, 0.5),
    num(P::StereoPhase, "stereo_phase", ParamUnit::Degrees, true,
        "Phase offset of the right channel (180 = alternating sides).", 0, 180, 0),
    choice(P::Shape, "shape", kShapeNames, "sine", "Waveform of the modulator."),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Tremolo::desc() {
  return effects::desc(
      "tremolo", "Tremolo", "modulation",
      "Periodic change of level. The modulator is smoothed over 2 ms so the square shape does not "
      "click.",
      0.0, 1.0,
      param_descs(kParams),
      {
          preset("vintage", "Amp tremolo.", {{"rate", 5.5}, {"depth", 0.6}}),
          preset("helicopter", "Hard chop.", {{"rate", 9}, {"depth", 1}}),
      },
      0);
}

Tremolo::Tremolo() {
  core::prepare_lfos(lfos_, 48000.0f);
  for (Smoother& g : gains_) g.coefficient = time_coefficient(kSmoothSeconds, 48000.0f);
  reset();
}

void Tremolo::apply_shape_and_rate() {
  // A stored choice past the shape list falls back to sine.
  const core::LfoShape shape = shape_of_choice(shape_).value_or(core::LfoShape::Sine);
  for (core::Lfo& lfo : lfos_) {
    lfo.set_shape(shape);
    lfo.set_rate(rate_);
  }
}

void Tremolo::prepare(float sample_rate, uint32_t /*max_block*/) {
  core::prepare_lfos(lfos_, sample_rate);
  for (Smoother& g : gains_) g.coefficient = time_coefficient(kSmoothSeconds, sample_rate);
  reset();
}

void Tremolo::reset() {
  apply_shape_and_rate();
  lfos_[0].set_phase(kStartPhase);
  // A stereo_phase of 180 gives 0.5 + 0.25 = 0.75, half a cycle after the left Lfo. Over the 0 to
  // 180 range, the right start phase stays between 0.25 and 0.75.
  lfos_[1].set_phase(stereo_phase_ / 360.0f + kStartPhase);
  // Setting both current and target to 1 starts at full level with no glide.
  for (Smoother& g : gains_) g.current = g.target = 1.0f;
}

void Tremolo::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Rate:
      rate_ = value;
      apply_shape_and_rate();
      break;
    case P::Depth:
      depth_ = value;
      break;
    case P::StereoPhase:
      // Takes effect at the next reset or prepare.
      stereo_phase_ = value;
      break;
    default:
      break;
  }
}

void Tremolo::set_choice(uint32_t index, uint32_t choice) {
  // Any other index, or a choice with no shape, leaves the shape unchanged.
  if (param_at<P>(index) == P::Shape && shape_of_choice(choice)) {
    shape_ = choice;
    apply_shape_and_rate();
  }
}

void Tremolo::process(std::span<float> left, std::span<float> right) {
  const size_t frames = block_frames(left, right);
  const float d = std::fmin(std::fmax(depth_, 0.0f), 1.0f);
  std::span<float> io[2] = {left, right};
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < 2; ++c) {
      // Each Lfo advances exactly once per frame, so the two keep their offset.
      const float v = lfos_[c].next();
      Smoother& g = gains_[c];
      // 1 at the top of the wave, 1 − depth at the bottom.
      g.target = 1.0f - d * (0.5f - 0.5f * v);
      // With depth 0.5 and v = −1, the target is 1 − 0.5·1 = 0.5. The applied gain only approaches
      // that target through the 2 ms smoother, so a square wave's jump is rounded off.
      io[c][i] = g.next() * io[c][i];
    }
  }
}

}  // namespace tonvel_dsp::effects::spatial
