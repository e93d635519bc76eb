// Stereo width: mid/side with a gliding side gain and an optional high-pass
// on the side signal.

#include <cmath>

#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/spatial.hpp"

namespace tonvel_dsp::effects::spatial {

namespace {
constexpr float kTwoPi = 6.2831855f;
// Width changes glide with this time constant.
constexpr float kGlideSeconds = 0.01f;
// Below this `mono_below` the side filter is off.
constexpr float kMinCorner = 1.0f;  // Hz
}  // namespace

StereoWidth::StereoWidth() {
  width_.coefficient = time_coefficient(kGlideSeconds, sample_rate_);
  update_side_filter();
}

void StereoWidth::update_side_filter() {
  const float fc = std::fmin(std::fmax(mono_below_, kMinCorner), 0.49f * sample_rate_);
  side_low_.coefficient = 1.0f - std::exp(-kTwoPi * fc / sample_rate_);
}

void StereoWidth::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  width_.coefficient = time_coefficient(kGlideSeconds, sample_rate);
  width_.current = width_.target;
  update_side_filter();
  side_low_.state = 0.0f;
}

void StereoWidth::reset() {
  side_low_.state = 0.0f;
  width_.current = width_.target;
}

void StereoWidth::set_param(uint32_t index, float value) {
  if (index == 0) {
    width_.target = value;
  } else if (index == 1) {
    mono_below_ = value;
    update_side_filter();
  }
}

void StereoWidth::process(std::span<float> left, std::span<float> right) {
  const size_t frames = block_frames(left, right);
  const bool filter_side = mono_below_ >= kMinCorner;
  for (size_t i = 0; i < frames; ++i) {
    const float width = width_.next();
    const float m = (left[i] + right[i]) * 0.5f;
    float s = (left[i] - right[i]) * 0.5f;
    if (filter_side) s -= side_low_.tick(s);
    s *= width;
    left[i] = m + s;
    right[i] = m - s;
  }
}

}  // namespace tonvel_dsp::effects::spatial
