// Flanger: a short delay swept by a triangle, read with cubic interpolation,
// with signed feedback.

#include <cmath>

#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/time.hpp"

namespace tonvel_dsp::effects::time {

namespace {
constexpr float kMaxFeedback = 0.95f;
// Longest delay plus sweep the lines hold, in seconds.
constexpr float kLineSeconds = 0.025f;
}  // namespace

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

void Flanger::set_param(uint32_t index, float value) {
  switch (index) {
    case 0:
      rate_ = value;
      for (core::Lfo& lfo : lfos_) lfo.set_rate(value);
      break;
    case 1:
      depth_ = value;
      break;
    case 2:
      delay_ = value;
      break;
    case 3:
      feedback_ = value;
      break;
    case 4:
      // Takes effect at the next reset or prepare.
      stereo_phase_ = value;
      break;
    default:
      break;
  }
}

void Flanger::process(std::span<float> left, std::span<float> right) {
  const size_t frames = block_frames(left, right);
  const float fb = std::fmin(std::fmax(feedback_, -kMaxFeedback), kMaxFeedback);
  const float sweep = depth_ * sample_rate_;
  const float shortest = delay_ * sample_rate_;
  std::span<float> io[2] = {left, right};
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

}  // namespace tonvel_dsp::effects::time
