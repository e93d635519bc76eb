#include "tonvel_dsp/effects/color/saturation.hpp"

#include <cmath>

#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/color/oversampler4x.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/params/param_table.hpp"
#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::effects::color {

namespace {

using namespace tonvel_dsp::params;
using P = Saturation::Param;

// Time constant of the drive glide.
constexpr float kGlideSeconds = 0.01f;

constexpr ParamRow kParams[] = {
    num(P::Drive, "drive", ParamUnit::Decibel, true,
        "How hard the signal is pushed into the curve (0 dB = almost clean).", 0, 24, 6),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Saturation::desc() {
  std::vector<ParamDesc> params = param_descs(kParams);
  std::vector<PresetDesc> presets;
  presets.push_back(preset("tape", "Rounded peaks.", {{"drive", 8}}));
  presets.push_back(preset("hot", "Clearly compressed.", {{"drive", 16}}));
  return effects::desc("saturation", "Saturation", "colour",
                       "Soft saturation with unity small-signal gain, computed at 2x the sample "
                       "rate.",
                       0.0, 1.0, std::move(params), std::move(presets), (kTaps - 1) / 2);
}

Saturation::Saturation()
    : left_(filter::Oversampler2x::with_taps(kTaps)),
      right_(filter::Oversampler2x::with_taps(kTaps)) {
  drive_.coefficient = time_coefficient(kGlideSeconds, 48000.0f);
  apply_defaults(*this, desc());
  drive_.current = drive_.target;
}

void Saturation::prepare(float sample_rate, uint32_t /*max_block*/) {
  drive_.coefficient = time_coefficient(kGlideSeconds, sample_rate);
  drive_.current = drive_.target;
}

void Saturation::reset() {
  left_.clear();
  right_.clear();
  drive_.current = drive_.target;
}

void Saturation::set_param(uint32_t index, float value) {
  if (param_at<P>(index) == P::Drive) drive_.target = db_to_gain(value);
}

void Saturation::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  for (std::size_t i = 0; i < n; ++i) {
    const float g = drive_.next();
    // tanh(g·v)/g tends to v as g → 0; a drive so low that its gain
    // underflows to 0 passes the signal instead of dividing by zero.
    const auto curve = [g](float v) { return g != 0.0f ? std::tanh(g * v) / g : v; };
    left[i] = filter::Oversampler4x::step(left_, left[i], curve);
    right[i] = filter::Oversampler4x::step(right_, right[i], curve);
  }
}

}  // namespace tonvel_dsp::effects::color
