#include "tonvel_dsp/effects/color/distortion.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_base/fault.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_dsp::effects::color {

namespace {

using namespace tonvel_dsp::params;
using P = Distortion::Param;

// Time constant of the drive and output gain glides.
constexpr float kGlideSeconds = 0.01f;
// Corner of the DC blocker that follows the asymmetric curve.
constexpr float kDcCornerHz = 10.0f;

float dc_pole(float sample_rate) { return 1.0f - tonvel_base::f32::kTwoPi * kDcCornerHz / sample_rate; }

// The waveshaper curves; s is the driven sample at four times the rate.
float soft(float s) { return std::tanh(s); }
float hard(float s) { return core::clamp(s, core::bounds(-1.0f, 1.0f)); }
// Identity within [-1, 1]; beyond it the wave is reflected at ±1 again and
// again (a triangle of period 4 in s).
float fold(float s) {
  const float t = s + 1.0f;
  float r = t - 4.0f * std::trunc(t / 4.0f);
  if (r < 0.0f) r += 4.0f;
  return r < 2.0f ? r - 1.0f : 3.0f - r;
}
// Slope 1 at zero on both sides; the positive half saturates sooner (at 2/3).
float asym(float s) { return s >= 0.0f ? std::tanh(1.5f * s) / 1.5f : std::tanh(s); }

// In the order of Distortion::Mode.
constexpr std::string_view kModes[] = {"soft", "hard", "fold", "asym"};

constexpr ParamRow kParams[] = {
    num(P::Drive, "drive", ParamUnit::Decibel, true, "Gain into the shaper.", 0, 48, 12),
    choice(P::Mode, "mode", kModes, "soft", "Shape of the non-linearity."),
    num(P::Tone, "tone", ParamUnit::Hertz, true, "Low-pass after the shaper (6 dB/octave).", 500,
        20000, 8000),
    num(P::Output, "output", ParamUnit::Decibel, true, "Gain after the shaper.", -36, 12, -6),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Distortion::desc() {
  std::vector<ParamDesc> params = param_descs(kParams);
  std::vector<PresetDesc> presets;
  presets.push_back(preset("crunch", "Edge of break-up.",
                           {{"drive", 9}, {"tone", 6000}, {"output", -4}}));
  presets.push_back(
      preset("fuzz", "Squared off.", {{"drive", 36}, {"tone", 4000}, {"output", -10}}));
  presets.push_back(preset("warm", "Slight asymmetric colour.",
                           {{"drive", 4}, {"tone", 12000}, {"output", -2}}));
  return effects::desc("distortion", "Distortion", "colour",
                       "Waveshaper computed at 4x the sample rate. `soft` is tanh, `hard` clips, "
                       "`fold` reflects the wave at full scale, `asym` saturates the positive "
                       "half sooner.",
                       0.0, 1.0, std::move(params), std::move(presets),
                       filter::Oversampler4x::kLatency);
}

Distortion::Distortion() {
  const float glide = time_coefficient(kGlideSeconds, sample_rate_);
  drive_ = {glide, db_to_gain(12.0f), db_to_gain(12.0f)};
  output_ = {glide, 1.0f, 1.0f};
  update_tone();
  dc_pole_ = dc_pole(sample_rate_);
}

void Distortion::update_tone() {
  tone_coefficient_ = filter::OnePole(tone_, sample_rate_).coefficient;
}

void Distortion::prepare(float sample_rate, uint32_t /*max_block*/) {
  // The tone filter limits its corner to [0.1, 0.49·rate]; refuse a rate for
  // which that range is empty here rather than in set_param on the audio
  // thread.
  if (!(0.49f * sample_rate >= 0.1f)) {
    tonvel_base::internal_fault("sample rate too low for the distortion effect");
  }
  sample_rate_ = sample_rate;
  const float glide = time_coefficient(kGlideSeconds, sample_rate);
  drive_ = {glide, drive_.target, drive_.target};
  output_ = {glide, output_.target, output_.target};
  update_tone();
  dc_pole_ = dc_pole(sample_rate);
  for (Channel* c : {&left_, &right_}) {
    c->tone_state = 0.0f;
    c->dc_in = 0.0f;
    c->dc_out = 0.0f;
  }
}

void Distortion::reset() {
  for (Channel* c : {&left_, &right_}) {
    c->oversampler.clear();
    c->tone_state = 0.0f;
    c->dc_in = 0.0f;
    c->dc_out = 0.0f;
  }
  drive_.current = drive_.target;
  output_.current = output_.target;
}

void Distortion::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Drive:
      drive_.target = db_to_gain(value);
      break;
    case P::Tone:
      tone_ = value;
      update_tone();
      break;
    case P::Output:
      output_.target = db_to_gain(value);
      break;
    default:
      break;
  }
}

void Distortion::set_choice(uint32_t index, uint32_t choice) {
  // A choice past the last one keeps the last curve.
  if (param_at<P>(index) == P::Mode) {
    mode_ = choice < std::size(kModes) ? static_cast<Mode>(choice) : Mode::Asym;
  }
}

template <typename Shape>
void Distortion::run(std::span<float> left, std::span<float> right, Shape shape, bool block_dc) {
  const float a = tone_coefficient_;
  const float pole = dc_pole_;
  const auto finish = [a, pole, block_dc](Channel& c, float y) {
    if (block_dc) {
      const float z = y - c.dc_in + pole * c.dc_out;
      c.dc_in = y;
      c.dc_out = core::flush(z);
      y = z;
    }
    c.tone_state = core::flush(c.tone_state + a * (y - c.tone_state));
    return c.tone_state;
  };
  // The glides and the output stages run per sample; the oversamplers take
  // each piece of the block at once.
  constexpr std::size_t kPiece = 64;
  float gains[kPiece];
  for (std::size_t at = 0; at < left.size(); at += kPiece) {
    const std::size_t m = std::min(kPiece, left.size() - at);
    const std::span<float> l = left.subspan(at, m);
    const std::span<float> r = right.subspan(at, m);
    for (std::size_t i = 0; i < m; ++i) {
      const float drive = drive_.next();
      gains[i] = output_.next();
      l[i] = drive * l[i];
      r[i] = drive * r[i];
    }
    left_.oversampler.process_block(l, shape);
    right_.oversampler.process_block(r, shape);
    for (std::size_t i = 0; i < m; ++i) {
      l[i] = gains[i] * finish(left_, l[i]);
      r[i] = gains[i] * finish(right_, r[i]);
    }
  }
}

void Distortion::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  left = left.first(n);
  right = right.first(n);
  switch (mode_) {
    case Mode::Soft: run(left, right, [](float s) { return soft(s); }, false); break;
    case Mode::Hard: run(left, right, [](float s) { return hard(s); }, false); break;
    case Mode::Fold: run(left, right, [](float s) { return fold(s); }, false); break;
    case Mode::Asym: run(left, right, [](float s) { return asym(s); }, true); break;
  }
}

}  // namespace tonvel_dsp::effects::color
