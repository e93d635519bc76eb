// Chorus: two modulated delay reads per channel, averaged.

#include <cmath>

#include "time_cubic.hpp"
#include "tonvel_dsp/core/flush.hpp"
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
// Reads stay at least this many samples behind the write.
constexpr float kMinDelay = 2.0f;
}  // namespace

Chorus::Chorus() : left_(16), right_(16) {
  for (size_t k = 0; k < lfos_.size(); ++k) {
    lfos_[k].set_sample_rate(sample_rate_);
    lfos_[k].seed(core::Lfo::kSeeds[k]);
  }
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
  const size_t n = tonvel_ir::util::saturating_cast<size_t>(kLineSeconds * sample_rate) + 8;
  left_ = core::DelayLine(n);
  right_ = core::DelayLine(n);
  for (size_t k = 0; k < lfos_.size(); ++k) {
    lfos_[k].set_sample_rate(sample_rate);
    lfos_[k].seed(core::Lfo::kSeeds[k]);
  }
  reset();
}

void Chorus::reset() {
  left_.clear();
  right_.clear();
  last_ = {0.0f, 0.0f};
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
  // The swing never takes a read closer than 2 samples to the write.
  const float swing = std::fmax(std::fmin(depth_ * sample_rate_, centre - kMinDelay), 0.0f);
  core::DelayLine* lines[2] = {&left_, &right_};
  std::span<float> io[2] = {left, right};
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < 2; ++c) {
      core::DelayLine& line = *lines[c];
      const float va = lfos_[2 * c].next();
      const float a = read_cubic(line, std::fmax(centre + swing * va, kMinDelay));
      const float vb = lfos_[2 * c + 1].next();
      const float b = read_cubic(line, std::fmax(centre + swing * vb, kMinDelay));
      const float y = (a + b) * 0.5f;
      line.write(core::flush(io[c][i] + feedback_ * last_[c]));
      last_[c] = y;
      io[c][i] = y;
    }
  }
}

}  // namespace tonvel_dsp::effects::time
