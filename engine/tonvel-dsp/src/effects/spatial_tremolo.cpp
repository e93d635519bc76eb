// Tremolo: a smoothed Lfo-driven gain per channel.

#include <cmath>

#include "spatial_shape.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/spatial.hpp"

namespace tonvel_dsp::effects::spatial {

namespace {
// The modulator is smoothed with this time constant so the square does not
// click.
constexpr float kSmoothSeconds = 0.002f;
// Both Lfos start a quarter cycle in, at the top of the wave: full level.
constexpr float kStartPhase = 0.25f;
}  // namespace

Tremolo::Tremolo() {
  core::prepare_lfos(lfos_, 48000.0f);
  for (Smoother& g : gains_) g.coefficient = time_coefficient(kSmoothSeconds, 48000.0f);
  reset();
}

void Tremolo::apply_shape_and_rate() {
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
  lfos_[1].set_phase(stereo_phase_ / 360.0f + kStartPhase);
  for (Smoother& g : gains_) g.current = g.target = 1.0f;
}

void Tremolo::set_param(uint32_t index, float value) {
  switch (index) {
    case 0:
      rate_ = value;
      apply_shape_and_rate();
      break;
    case 1:
      depth_ = value;
      break;
    case 2:
      // Takes effect at the next reset or prepare.
      stereo_phase_ = value;
      break;
    default:
      break;
  }
}

void Tremolo::set_choice(uint32_t index, uint32_t choice) {
  if (index == 3 && shape_of_choice(choice)) {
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
      const float v = lfos_[c].next();
      Smoother& g = gains_[c];
      // 1 at the top of the wave, 1 − depth at the bottom.
      g.target = 1.0f - d * (0.5f - 0.5f * v);
      io[c][i] = g.next() * io[c][i];
    }
  }
}

}  // namespace tonvel_dsp::effects::spatial
