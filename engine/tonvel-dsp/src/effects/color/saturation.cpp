#include "tonvel_dsp/effects/color/saturation.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "tonvel_dsp/effects/block.hpp"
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
  value = params::level_in_range(kParams, index, value);
  if (param_at<P>(index) == P::Drive) drive_.target = db_to_gain(value);
}

void Saturation::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  // tanh(g·v)/g tends to v as g → 0; a drive so low that its gain underflows
  // to 0 passes the signal instead of dividing by zero.
  const auto curve = [](float g, float v) { return g != 0.0f ? std::tanh(g * v) / g : v; };
  // The glide runs per sample; the oversamplers take each piece at once, and
  // both samples at twice the rate use the gain of their base-rate sample.
  constexpr std::size_t kPiece = 64;
  std::array<float, kPiece> gains, even, odd;
  for (std::size_t at = 0; at < n; at += kPiece) {
    const std::size_t m = std::min(kPiece, n - at);
    for (std::size_t i = 0; i < m; ++i) gains[i] = drive_.next();
    const auto step = [&](filter::Oversampler2x& os, std::span<float> x) {
      os.upsample_block(x, even, odd);
      for (std::size_t j = 0; j < m; ++j) {
        even[j] = curve(gains[j], even[j]);
        odd[j] = curve(gains[j], odd[j]);
      }
      os.downsample_block(even, odd, x);
    };
    step(left_, left.subspan(at, m));
    step(right_, right.subspan(at, m));
  }
}

}  // namespace tonvel_dsp::effects::color
