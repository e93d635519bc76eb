/*
 * Rescales the side part of a stereo pair, gliding toward each new width through a smoother and
 * optionally high-passing the side so low frequencies stay centred. set_param sets the smoother's
 * target and recomputes the side filter when mono_below changes. Both coefficients derive from
 * sample_rate_, which prepare replaces before recomputing them. reset clears the filter and jumps
 * the width straight to its target.
 */
#include "tonvel_dsp/effects/spatial/stereo_width.hpp"

#include <cmath>
#include <string_view>

#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/params/param_table.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_dsp::effects::spatial {

namespace {

using namespace tonvel_dsp::params;
using P = StereoWidth::Param;

using tonvel_base::f32::kTwoPi;
// Width changes glide with this time constant.
constexpr float kGlideSeconds = 0.01f;
// Below this `mono_below` the side filter is off.
constexpr float kMinCorner = 1.0f;  // Hz

constexpr ParamRow kParams[] = {
    num(P::Width, "width", ParamUnit::Scalar, true, "Gain of the side signal.", 0, 2, 1),
    num(P::MonoBelow, "mono_below", ParamUnit::Hertz, true,
        "Side signal is high-passed at this frequency (0 = off).", 0, 500, 0),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc StereoWidth::desc() {
  return effects::desc(
      "stereo_width", "Stereo Width", "stereo",
      "Scales the side (L - R) signal: 0 is mono, 1 leaves the image unchanged, 2 doubles the side "
      "level. `mono_below` removes side content under a frequency.",
      0.0, 1.0,
      param_descs(kParams),
      {
          preset("mono", "Collapse to mono.", {{"width", 0}}),
          preset("wide", "Wider, bass kept centred.", {{"width", 1.5}, {"mono_below", 120}}),
      },
      0);
}

StereoWidth::StereoWidth() {
  width_.coefficient = time_coefficient(kGlideSeconds, sample_rate_);
  update_side_filter();
}

void StereoWidth::update_side_filter() {
  // The corner is clamped to at least 1 Hz and to at most 0.49 of the rate, which keeps the
  // coefficient between 0 and 1. For example, 120 Hz at 48 kHz gives 1 − exp(−2π·120/48000) ≈
  // 0.0156.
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
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Width:
      width_.target = value;
      break;
    case P::MonoBelow:
      mono_below_ = value;
      update_side_filter();
      break;
    case P::Count:
      break;
  }
}

void StereoWidth::process(std::span<float> left, std::span<float> right) {
  const size_t frames = block_frames(left, right);
  // Below 1 Hz, including the default of 0, the side passes unfiltered.
  const bool filter_side = mono_below_ >= kMinCorner;
  for (size_t i = 0; i < frames; ++i) {
    const float width = width_.next();
    const float m = (left[i] + right[i]) * 0.5f;
    float s = (left[i] - right[i]) * 0.5f;
    // Subtracting the low-passed side from itself leaves only its high-passed part.
    if (filter_side) s -= side_low_.tick(s);
    s *= width;
    // m + s and m − s rebuild the channels. Width 1 returns the input unchanged, and width 0 gives
    // both channels the mid. For example, L = 1 and R = 0 become 0.5 and 0.5.
    left[i] = m + s;
    right[i] = m - s;
  }
}

}  // namespace tonvel_dsp::effects::spatial
