// Compressor, gate and expander (the limiter is in dynamics_limiter.cpp).

#include <algorithm>
#include <cmath>

#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/dynamics.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_ir/util/saturate.hpp"

namespace tonvel_dsp::effects::dynamics {

namespace {

// Level floor before a logarithm (-140 dBFS).
constexpr float kLevelFloor = 0.0000001f;

// Fall time of the gate's and expander's peak envelope.
constexpr float kEnvelopeFallSeconds = 0.01f;

// The floor of 1e-7 turns a zero peak into -140 dB instead of minus infinity, so the later
// subtractions stay finite.
float level_db(float linear) { return 20.0f * std::log10(std::max(linear, kLevelFloor)); }

// Peak envelope with instant rise and an exponential fall.
float follow_peak(float envelope, float peak, float fall) {
  // A louder peak replaces the envelope at once. Otherwise `fall` is the share of the excess kept
  // per sample: envelope 1, peak 0 and fall 0.9 give 0.9, then 0.81.
  return envelope < peak ? peak : peak + fall * (envelope - peak);
}

}  // namespace

// ---- Compressor ----

EffectDesc Compressor::desc() {
  // Parameters are pushed in the order set_param numbers them, threshold 0 through makeup 5.
  // Reordering them here must be matched in the switch below.
  std::vector<ParamDesc> params;
  params.push_back(ParamDesc::num("threshold", ParamUnit::Decibel, true,
                                  "Level above which gain reduction starts.", -60, 0, -18));
  params.push_back(ParamDesc::num(
      "ratio", ParamUnit::Scalar, true,
      "Input change in dB per dB of output change above the threshold.", 1, 20, 4));
  params.push_back(ParamDesc::num("attack", ParamUnit::Seconds, true,
                                  "Time constant of the onset of gain reduction.", 0.0001, 0.5,
                                  0.01));
  params.push_back(ParamDesc::num("release", ParamUnit::Seconds, true,
                                  "Time constant of the recovery.", 0.005, 3, 0.15));
  params.push_back(ParamDesc::num("knee", ParamUnit::Decibel, true,
                                  "Width of the soft knee centred on the threshold.", 0, 24, 6));
  params.push_back(ParamDesc::num("makeup", ParamUnit::Decibel, true,
                                  "Gain applied after compression.", -12, 36, 0));
  std::vector<PresetDesc> presets;
  presets.push_back(preset(
      "gentle", "Light levelling.",
      {{"threshold", -20}, {"ratio", 2}, {"attack", 0.03}, {"release", 0.25}, {"knee", 12}}));
  presets.push_back(preset("vocal", "Controlled, present.",
                           {{"threshold", -22},
                            {"ratio", 3.5},
                            {"attack", 0.008},
                            {"release", 0.12},
                            {"knee", 8},
                            {"makeup", 4}}));
  presets.push_back(preset("drums", "Fast and firm.",
                           {{"threshold", -16},
                            {"ratio", 6},
                            {"attack", 0.003},
                            {"release", 0.08},
                            {"knee", 3},
                            {"makeup", 3}}));
  presets.push_back(preset("glue", "Bus compression.",
                           {{"threshold", -14},
                            {"ratio", 2},
                            {"attack", 0.03},
                            {"release", 0.3},
                            {"knee", 10},
                            {"makeup", 1.5}}));
  return effects::desc("compressor", "Compressor", "dynamics",
                       "Feed-forward stereo-linked compressor with soft knee. Levels above the "
                       "threshold are reduced by the ratio; makeup gain is applied after.",
                       0.0, 1.0, std::move(params), std::move(presets), 0);
}

Compressor::Compressor() { apply_defaults(*this, desc()); }

// Only the gain state needs restarting, because the detector keeps no envelope between samples.
// max_block is unused since all the work is done per sample.
void Compressor::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  gain_db_ = 0.0f;
}

void Compressor::reset() { gain_db_ = 0.0f; }

// An index outside 0–5 is ignored. Values are stored as given, and process guards only ratio, by
// raising it to at least 1.
void Compressor::set_param(uint32_t index, float value) {
  switch (index) {
    case 0: threshold_ = value; break;
    case 1: ratio_ = value; break;
    case 2: attack_ = value; break;
    case 3: release_ = value; break;
    case 4: knee_ = value; break;
    case 5: makeup_ = value; break;
    default: break;
  }
}

void Compressor::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  // a and r are the smoothing coefficients for deeper and shallower gain reduction.
  const float a = time_coefficient(attack_, sample_rate_);
  const float r = time_coefficient(release_, sample_rate_);
  // Gain change in dB per dB of overshoot: 0 at ratio 1, towards -1.
  const float slope = 1.0f / std::max(ratio_, 1.0f) - 1.0f;
  const float knee = knee_;
  float g = gain_db_;
  for (std::size_t i = 0; i < n; ++i) {
    // The louder of the two channels drives both, which links the stereo gain. A peak of 0.5
    // (about −6 dB) against a threshold of −18 gives x ≈ 12.
    const float x = level_db(std::max(std::fabs(left[i]), std::fabs(right[i]))) - threshold_;
    float t;
    // 2x < −knee means the level is below the knee's lower edge at −knee/2, so no reduction is
    // wanted.
    if (2.0f * x < -knee) {
      t = 0.0f;
    } else if (knee > 0.0f && knee >= 2.0f * std::fabs(x)) {
      const float over = x + knee / 2.0f;
      t = slope * over * over / (2.0f * knee);
    } else {
      t = slope * x;
    }
    // A target below g means more reduction, so the attack coefficient applies; recovery uses
    // release. With a = 0.9, g = 0 and t = −6, g becomes −6 + 6·0.9 = −0.6.
    t = t + (g - t) * (t < g ? a : r);
    // A non-finite level (or parameter) leaves no gain reduction behind.
    g = core::flush(t > -0.000001f ? std::min(t, 0.0f) : t);
    // Makeup is added in dB after the reduction, so it lifts the whole signal whether or not
    // compression is active.
    const float gain = db_to_gain(makeup_ + g);
    left[i] *= gain;
    right[i] *= gain;
  }
  // Keeping g carries the smoothing across block boundaries.
  gain_db_ = g;
}

// ---- Gate ----

EffectDesc Gate::desc() {
  // The push order (threshold, attack, hold, release, range) is the index order set_param switches
  // on.
  std::vector<ParamDesc> params;
  params.push_back(ParamDesc::num("threshold", ParamUnit::Decibel, true,
                                  "Level that opens the gate.", -90, 0, -50));
  params.push_back(
      ParamDesc::num("attack", ParamUnit::Seconds, true, "Opening time constant.", 0.0001, 0.1,
                     0.001));
  params.push_back(ParamDesc::num("hold", ParamUnit::Seconds, true,
                                  "Time the gate stays open after the level falls.", 0, 2, 0.05));
  params.push_back(
      ParamDesc::num("release", ParamUnit::Seconds, true, "Closing time constant.", 0.005, 3, 0.1));
  params.push_back(ParamDesc::num("range", ParamUnit::Decibel, true,
                                  "Gain applied while the gate is closed.", -90, 0, -80));
  std::vector<PresetDesc> presets;
  presets.push_back(
      preset("tight", "Drums.", {{"threshold", -35}, {"hold", 0.02}, {"release", 0.05}}));
  presets.push_back(preset("soft", "Halve the noise floor.",
                           {{"threshold", -55}, {"range", -12}, {"release", 0.3}}));
  return effects::desc("gate", "Gate", "dynamics",
                       "Noise gate: attenuates by `range` when the level stays below the "
                       "threshold. Opens at the threshold, closes 3 dB below it after the hold "
                       "time.",
                       0.0, 1.0, std::move(params), std::move(presets), 0);
}

// reset runs after the defaults so the closed gain is computed from the default range.
Gate::Gate() {
  apply_defaults(*this, desc());
  reset();
}

void Gate::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  reset();
}

// The gate starts closed at the range gain. The first loud material then opens it through the
// attack smoothing rather than jumping to full gain. gain_ follows range_ as it is at this call.
void Gate::reset() {
  envelope_ = 0.0f;
  gain_ = db_to_gain(range_);
  hold_counter_ = 0;
  open_ = false;
}

void Gate::set_param(uint32_t index, float value) {
  switch (index) {
    case 0: threshold_ = value; break;
    case 1: attack_ = value; break;
    case 2: hold_ = value; break;
    case 3: release_ = value; break;
    case 4: range_ = value; break;
    default: break;
  }
}

void Gate::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  // Hysteresis: the gate opens at the threshold but counts towards closing only 3 dB below it.
  // With a threshold of −50, it opens at −50 dB and the hold runs only under −53 dB.
  const float open_level = db_to_gain(threshold_);
  const float close_level = db_to_gain(threshold_ - 3.0f);
  const float closed_gain = db_to_gain(range_);
  const float a = time_coefficient(attack_, sample_rate_);
  const float r = time_coefficient(release_, sample_rate_);
  // The envelope's fall is fixed at 10 ms, whatever the attack and release settings are.
  const float fall = time_coefficient(kEnvelopeFallSeconds, sample_rate_);
  // Hold is converted to samples: 48000 Hz × 0.05 s gives 2400.
  const uint32_t hold_length = tonvel_ir::util::saturating_cast<uint32_t>(sample_rate_ * hold_);
  for (std::size_t i = 0; i < n; ++i) {
    envelope_ =
        core::flush(follow_peak(envelope_, std::max(std::fabs(left[i]), std::fabs(right[i])), fall));
    float target;
    if (envelope_ >= open_level) {
      open_ = true;
      // Reloading the counter on every loud sample measures the hold from the last sample at or
      // above the open level.
      hold_counter_ = hold_length;
      target = 1.0f;
    } else {
      // Between the two levels the counter is neither reloaded nor decremented, so the state and
      // the remaining hold are kept. Below the close level, the gate closes on the first sample
      // that finds the counter at zero.
      if (envelope_ < close_level) {
        if (hold_counter_ > 0) {
          --hold_counter_;
        } else {
          open_ = false;
        }
      }
      target = open_ ? 1.0f : closed_gain;
    }
    // Smoothing works in linear gain here, not in dB. Opening uses attack and closing uses
    // release.
    gain_ = core::flush(target + (gain_ - target) * (gain_ < target ? a : r));
    left[i] *= gain_;
    right[i] *= gain_;
  }
}

// ---- Expander ----

EffectDesc Expander::desc() {
  // The push order (threshold, ratio, attack, release, range) is the index order set_param
  // switches on.
  std::vector<ParamDesc> params;
  params.push_back(ParamDesc::num("threshold", ParamUnit::Decibel, true,
                                  "Level below which expansion starts.", -90, 0, -40));
  params.push_back(ParamDesc::num(
      "ratio", ParamUnit::Scalar, true,
      "Output change in dB per dB of input change below the threshold.", 1, 10, 2));
  params.push_back(ParamDesc::num("attack", ParamUnit::Seconds, true,
                                  "Time constant when the gain rises.", 0.0001, 0.2, 0.002));
  params.push_back(ParamDesc::num("release", ParamUnit::Seconds, true,
                                  "Time constant when the gain falls.", 0.005, 3, 0.15));
  params.push_back(ParamDesc::num("range", ParamUnit::Decibel, true,
                                  "Largest attenuation applied.", -90, 0, -60));
  std::vector<PresetDesc> presets;
  presets.push_back(preset("subtle", "Lower the bed between phrases.",
                           {{"threshold", -45}, {"ratio", 1.5}, {"range", -18}}));
  return effects::desc("expander", "Expander", "dynamics",
                       "Downward expander: levels below the threshold are pushed further down by "
                       "the ratio, never by more than `range`.",
                       0.0, 1.0, std::move(params), std::move(presets), 0);
}

Expander::Expander() {
  apply_defaults(*this, desc());
  reset();
}

void Expander::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  reset();
}

// The gain starts at full range attenuation, so sound after a reset fades in through the attack
// coefficient.
void Expander::reset() {
  envelope_ = 0.0f;
  gain_db_ = range_;
}

void Expander::set_param(uint32_t index, float value) {
  switch (index) {
    case 0: threshold_ = value; break;
    case 1: ratio_ = value; break;
    case 2: attack_ = value; break;
    case 3: release_ = value; break;
    case 4: range_ = value; break;
    default: break;
  }
}

void Expander::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  const float a = time_coefficient(attack_, sample_rate_);
  const float r = time_coefficient(release_, sample_rate_);
  const float fall = time_coefficient(kEnvelopeFallSeconds, sample_rate_);
  // At ratio 2 the slope is 1, so each dB below the threshold adds one more dB of cut. A ratio
  // below 1 gives no expansion.
  const float slope = std::max(ratio_, 1.0f) - 1.0f;
  for (std::size_t i = 0; i < n; ++i) {
    envelope_ =
        core::flush(follow_peak(envelope_, std::max(std::fabs(left[i]), std::fabs(right[i])), fall));
    // d is the envelope level relative to the threshold. A silent envelope sits at −140 dB, so d =
    // −140 − threshold.
    const float d = level_db(envelope_) - threshold_;
    // With threshold −40 and ratio 2, an envelope at −50 dB gives d = −10 and a target of −10 dB.
    // Silence gives d = −100, which range −60 limits to −60.
    const float target = d >= 0.0f ? 0.0f : std::max(slope * d, range_);
    // Rising gain (less cut) uses attack and falling gain uses release.
    gain_db_ = core::flush(target + (gain_db_ - target) * (gain_db_ < target ? a : r));
    const float gain = db_to_gain(gain_db_);
    left[i] *= gain;
    right[i] *= gain;
  }
}

}  // namespace tonvel_dsp::effects::dynamics
