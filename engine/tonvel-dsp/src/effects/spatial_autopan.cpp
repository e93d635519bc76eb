// Auto-pan: constant-power balance driven by an Lfo.

#include <cmath>

#include "spatial_shape.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/spatial.hpp"

namespace tonvel_dsp::effects::spatial {

namespace {
constexpr float kQuarterPi = 0.7853982f;
constexpr float kSqrt2 = 1.4142135f;
}  // namespace

AutoPan::AutoPan() { reset(); }

void AutoPan::prepare(float sample_rate, uint32_t /*max_block*/) {
  lfo_.seed(core::Lfo::kSeeds[0]);
  lfo_.set_sample_rate(sample_rate);
  reset();
}

void AutoPan::reset() {
  lfo_.set_shape(shape_of_choice(shape_).value_or(core::LfoShape::Sine));
  lfo_.set_rate(rate_);
  lfo_.set_phase(0.0f);
}

void AutoPan::set_param(uint32_t index, float value) {
  if (index == 0) {
    rate_ = value;
    lfo_.set_rate(value);
  } else if (index == 1) {
    depth_ = value;
  }
}

void AutoPan::set_choice(uint32_t index, uint32_t choice) {
  if (index != 2) return;
  if (const auto shape = shape_of_choice(choice)) {
    shape_ = choice;
    lfo_.set_shape(*shape);
  }
}

void AutoPan::process(std::span<float> left, std::span<float> right) {
  const size_t frames = block_frames(left, right);
  const float d = std::fmin(std::fmax(depth_, 0.0f), 1.0f);
  for (size_t i = 0; i < frames; ++i) {
    const float h = lfo_.next();
    // 0 at hard left, π/4 at the centre, π/2 at hard right; the √2 makes both
    // gains 1 at the centre.
    const float angle = (d * h + 1.0f) * kQuarterPi;
    left[i] = left[i] * std::cos(angle) * kSqrt2;
    right[i] = right[i] * std::sin(angle) * kSqrt2;
  }
}

}  // namespace tonvel_dsp::effects::spatial
