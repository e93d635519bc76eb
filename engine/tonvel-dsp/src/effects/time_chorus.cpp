// Chorus: two modulated delay reads per channel, averaged.

#include <cmath>

#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/time.hpp"

namespace tonvel_dsp::effects::time {

namespace {
// Voice B runs this much faster than voice A, so the two never lock.
constexpr float kVoiceBRatio = 1.31f;
// Longest centre delay plus deviation the lines hold, in seconds.
constexpr float kLineSeconds = 0.07f;
// Start phases of voice A left, B left, A right, B right: the right voices a
// quarter cycle after the left ones (quadrature), B half a cycle after A.
constexpr float kStartPhases[4] = {0.0f, 0.5f, 0.25f, 0.75f};
}  // namespace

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

void Chorus::set_param(uint32_t index, float value) {
  switch (index) {
    case 0:
      rate_ = value;
      set_increments();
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
    default:
      break;
  }
}

void Chorus::process(std::span<float> left, std::span<float> right) {
  const size_t frames = block_frames(left, right);
  const float centre = sample_rate_ * delay_;
  // The swing never takes a read closer than the minimum delay to the write.
  const float swing =
      std::fmax(std::fmin(depth_ * sample_rate_, centre - ModulatedDelay::kMinDelay), 0.0f);
  std::span<float> io[2] = {left, right};
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < 2; ++c) {
      const float a = lines_.read(c, centre + swing * lfos_[2 * c].next());
      const float b = lines_.read(c, centre + swing * lfos_[2 * c + 1].next());
      const float y = (a + b) * 0.5f;
      lines_.write(c, io[c][i], feedback_, y);
      io[c][i] = y;
    }
  }
}

}  // namespace tonvel_dsp::effects::time
