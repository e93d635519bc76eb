/*
 * Three stereo colour effects, each exposing desc for its parameters and presets plus prepare,
 * reset, set_param and process. Distortion runs each sample through a drive glide, a
 * 4x-oversampled curve, an optional DC blocker and a one-pole low-pass, then an output gain glide.
 * Saturation drives a tanh curve whose small-signal gain is 1 through an oversampler. BitCrusher
 * rounds samples to a word length and holds every Nth one. In each effect the parameter indices
 * given to set_param and set_choice follow the order of the params vector built in desc.
 */
#include "tonvel_dsp/effects/color.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_dsp/filter/one_pole.hpp"
#include "tonvel_ir/util/fault.hpp"
#include "tonvel_ir/util/saturate.hpp"

namespace tonvel_dsp::effects::color {

namespace {

// Time constant of the drive and output gain glides.
constexpr float kGlideSeconds = 0.01f;
// Corner of the DC blocker that follows the asymmetric curve.
constexpr float kDcCornerHz = 10.0f;

// One-pole DC blocker pole 1 − 2π·fc/fs: at 48000 Hz this is about 0.99869.
float dc_pole(float sample_rate) { return 1.0f - 6.2831855f * kDcCornerHz / sample_rate; }

// The waveshaper curves; s is the driven sample at four times the rate.
float soft(float s) { return std::tanh(s); }
float hard(float s) { return std::clamp(s, -1.0f, 1.0f); }
// Identity within [-1, 1]; beyond it the wave is reflected at ±1 again and
// again (a triangle of period 4 in s).
float fold(float s) {
  // Shifting by 1 and reducing modulo 4 places s on the triangle: s = 1.5 gives r = 2.5 and output
  // 0.5, and s = −1.5 gives r = 3.5 and output −0.5.
  const float t = s + 1.0f;
  float r = t - 4.0f * std::trunc(t / 4.0f);
  // trunc rounds toward zero, so a negative t leaves a negative remainder that needs one more
  // period.
  if (r < 0.0f) r += 4.0f;
  return r < 2.0f ? r - 1.0f : 3.0f - r;
}
// Slope 1 at zero on both sides; the positive half saturates sooner (at 2/3).
float asym(float s) { return s >= 0.0f ? std::tanh(1.5f * s) / 1.5f : std::tanh(s); }

}  // namespace

// ---- Distortion ----

EffectDesc Distortion::desc() {
  // Push order fixes the indices: drive 0, mode 1, tone 2, output 3.
  std::vector<ParamDesc> params;
  params.push_back(
      ParamDesc::num("drive", ParamUnit::Decibel, true, "Gain into the shaper.", 0, 48, 12));
  params.push_back(ParamDesc::choice("mode", {"soft", "hard", "fold", "asym"}, "soft",
                                     "Shape of the non-linearity."));
  params.push_back(ParamDesc::num("tone", ParamUnit::Hertz, true,
                                  "Low-pass after the shaper (6 dB/octave).", 500, 20000, 8000));
  params.push_back(
      ParamDesc::num("output", ParamUnit::Decibel, true, "Gain after the shaper.", -36, 12, -6));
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

// Current and target start equal, so the glides begin settled instead of ramping.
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

// Unlike reset, prepare leaves the oversampler history in place.
void Distortion::prepare(float sample_rate, uint32_t /*max_block*/) {
  // The tone filter limits its corner to [0.1, 0.49·rate]; refuse a rate for
  // which that range is empty here rather than in set_param on the audio
  // thread.
  if (!(0.49f * sample_rate >= 0.1f)) {
    tonvel_ir::util::internal_fault("sample rate too low for the distortion effect");
  }
  sample_rate_ = sample_rate;
  const float glide = time_coefficient(kGlideSeconds, sample_rate);
  // Coefficients are rebuilt for the new rate, and each glide is snapped to its target.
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

// Clears all per-channel history and ends any glide in progress, so the next block starts as from
// silence.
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

// Index 1, the mode, arrives through set_choice; unknown indices are ignored.
void Distortion::set_param(uint32_t index, float value) {
  switch (index) {
    case 0:
      drive_.target = db_to_gain(value);
      break;
    case 2:
      tone_ = value;
      // The coefficient is recomputed at once, so a tone change has no glide.
      update_tone();
      break;
    case 3:
      output_.target = db_to_gain(value);
      break;
    default:
      break;
  }
}

void Distortion::set_choice(uint32_t index, uint32_t choice) {
  // Any value is stored; process treats 3 and above as the asym curve.
  if (index == 1) mode_ = choice;
}

// Templated on the curve so each mode gets its own loop with the curve inlined. Both channels use
// the same drive and gain values each sample, so the stereo image is unchanged.
template <typename Shape>
void Distortion::run(std::span<float> left, std::span<float> right, Shape shape, bool block_dc) {
  const float a = tone_coefficient_;
  const float pole = dc_pole_;
  const auto finish = [a, pole, block_dc](Channel& c, float y) {
    if (block_dc) {
      // DC blocker y[n] = x[n] − x[n−1] + pole·y[n−1], used only after asym, whose uneven halves
      // leave an offset.
      const float z = y - c.dc_in + pole * c.dc_out;
      c.dc_in = y;
      c.dc_out = core::flush(z);
      y = z;
    }
    // One-pole low-pass: the state moves a fraction a of the way toward the input each sample.
    c.tone_state = core::flush(c.tone_state + a * (y - c.tone_state));
    return c.tone_state;
  };
  for (std::size_t i = 0; i < left.size(); ++i) {
    const float drive = drive_.next();
    const float gain = output_.next();
    const float yl = left_.oversampler.process(drive * left[i], shape);
    const float yr = right_.oversampler.process(drive * right[i], shape);
    left[i] = gain * finish(left_, yl);
    right[i] = gain * finish(right_, yr);
  }
}

void Distortion::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  // Both spans are cut to the n frames from block_frames before the loop reads them.
  left = left.first(n);
  right = right.first(n);
  switch (mode_) {
    case 0: run(left, right, [](float s) { return soft(s); }, false); break;
    case 1: run(left, right, [](float s) { return hard(s); }, false); break;
    case 2: run(left, right, [](float s) { return fold(s); }, false); break;
    default: run(left, right, [](float s) { return asym(s); }, true); break;  // 3 and above
  }
}

// ---- Saturation ----

EffectDesc Saturation::desc() {
  std::vector<ParamDesc> params;
  // Index 0 is the only parameter.
  params.push_back(ParamDesc::num(
      "drive", ParamUnit::Decibel, true,
      "How hard the signal is pushed into the curve (0 dB = almost clean).", 0, 24, 6));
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
  // Until prepare gives the real rate, the glide coefficient assumes 48000 Hz.
  drive_.coefficient = time_coefficient(kGlideSeconds, 48000.0f);
  apply_defaults(*this, desc());
  // apply_defaults sets only the target, so current is snapped to it and the first block starts
  // without a glide.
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
  if (index == 0) drive_.target = db_to_gain(value);
}

void Saturation::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  for (std::size_t i = 0; i < n; ++i) {
    // The curve is rebuilt each sample because g glides.
    const float g = drive_.next();
    // tanh(g·v)/g tends to v as g → 0; a drive so low that its gain
    // underflows to 0 passes the signal instead of dividing by zero.
    const auto curve = [g](float v) { return g != 0.0f ? std::tanh(g * v) / g : v; };
    left[i] = filter::Oversampler4x::step(left_, left[i], curve);
    right[i] = filter::Oversampler4x::step(right_, right[i], curve);
  }
}

// ---- BitCrusher ----

EffectDesc BitCrusher::desc() {
  std::vector<ParamDesc> params;
  params.push_back(ParamDesc::num("bits", ParamUnit::Count, true,
                                  "Word length after quantisation.", 1, 24, 8));
  params.push_back(ParamDesc::num("downsample", ParamUnit::Count, true,
                                  "Each sample is held for this many samples.", 1, 64, 4));
  std::vector<PresetDesc> presets;
  presets.push_back(preset("retro", "8-bit, quarter rate.", {{"bits", 8}, {"downsample", 4}}));
  presets.push_back(
      preset("destroyed", "4-bit, 1/16 rate.", {{"bits", 4}, {"downsample", 16}}));
  return effects::desc("bitcrusher", "Bit Crusher", "colour",
                       "Quantises to a given word length and holds every Nth sample. No "
                       "anti-aliasing filter: the images and quantisation distortion are the "
                       "intended result.",
                       0.0, 1.0, std::move(params), std::move(presets), 0);
}

BitCrusher::BitCrusher() { apply_defaults(*this, desc()); }

void BitCrusher::prepare(float /*sample_rate*/, uint32_t /*max_block*/) { reset(); }

void BitCrusher::reset() {
  counter_ = 0;
  held_left_ = 0.0f;
  held_right_ = 0.0f;
}

void BitCrusher::set_param(uint32_t index, float value) {
  if (index == 0) {
    // fmax/fmin clamp to [1, 24] and map NaN to 1 bit instead of keeping it.
    bits_ = std::fmin(std::fmax(value, 1.0f), 24.0f);
  } else if (index == 1) {
    const uint32_t count = tonvel_ir::util::saturating_cast<uint32_t>(value);
    // Zero becomes 1 so the modulo in process never divides by zero.
    downsample_ = count == 0 ? 1 : std::min(count, kMaxDownsample);
  }
}

void BitCrusher::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  // q = 2^(bits − 1) steps per unit: at 8 bits q = 128, so 0.3 becomes round(38.4)/128 = 0.296875.
  // Fractional bit counts give fractional step sizes.
  const float q = std::exp2(bits_ - 1.0f);
  for (std::size_t i = 0; i < n; ++i) {
    // counter_ persists across blocks, so a hold can continue over a block boundary.
    if (counter_ == 0) {
      held_left_ = std::round(left[i] * q) / q;
      held_right_ = std::round(right[i] * q) / q;
    }
    // With downsample 4, samples 0, 4, 8 … are taken. After a smaller count is set, the modulo
    // brings counter_ back into range on the next step.
    counter_ = (counter_ + 1) % downsample_;
    left[i] = held_left_;
    right[i] = held_right_;
  }
}

}  // namespace tonvel_dsp::effects::color
