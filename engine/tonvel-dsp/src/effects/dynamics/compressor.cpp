#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/effects/dynamics/compressor.hpp"

#include <algorithm>
#include <cmath>

#include "effects/dynamics/detector.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/params/param_table.hpp"
#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::effects::dynamics {

namespace {

using namespace tonvel_dsp::params;
using P = Compressor::Param;

constexpr ParamRow kParams[] = {
    num(P::Threshold, "threshold", ParamUnit::Decibel, true,
        "Level above which gain reduction starts.", -60, 0, -18),
    num(P::Ratio, "ratio", ParamUnit::Scalar, true,
        "Input change in dB per dB of output change above the threshold.", 1, 20, 4),
    num(P::Attack, "attack", ParamUnit::Seconds, true,
        "Time constant of the onset of gain reduction.", 0.0001, 0.5, 0.01),
    num(P::Release, "release", ParamUnit::Seconds, true, "Time constant of the recovery.", 0.005, 3,
        0.15),
    num(P::Knee, "knee", ParamUnit::Decibel, true,
        "Width of the soft knee centred on the threshold.", 0, 24, 6),
    num(P::Makeup, "makeup", ParamUnit::Decibel, true, "Gain applied after compression.", -12, 36,
        0),
};
static_assert(follows<P>(kParams));

// A level below which the curve certainly gives no reduction: every peak
// under it has 2 · (level_db(peak) − threshold) < −knee in float, so its
// logarithm need not be taken. Found in double with a margin far above the
// rounding of the float path (a few units in the last place of the largest
// magnitude involved); 0 (never quiet) for settings that are not finite.
float quiet_below(float threshold, float knee) {
  const double t = threshold;
  const double k = knee;
  const double margin = 0.001 + 0.000001 * (std::fabs(t) + std::fabs(k));
  const double db = t - k / 2.0 - margin;
  if (!std::isfinite(db)) return 0.0f;
  // Rounded down to a float, so the float compare stays below the bound.
  const double linear = std::pow(10.0, db / 20.0);
  const float below = static_cast<float>(linear);
  return static_cast<double>(below) <= linear ? below : std::nextafter(below, 0.0f);
}

}  // namespace

EffectDesc Compressor::desc() {
  std::vector<ParamDesc> params = param_descs(kParams);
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

void Compressor::prepare(float sample_rate, uint32_t /*max_block*/) {
  sample_rate_ = sample_rate;
  gain_db_ = 0.0f;
}

void Compressor::reset() { gain_db_ = 0.0f; }

void Compressor::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Threshold: threshold_ = value; break;
    case P::Ratio: ratio_ = value; break;
    case P::Attack: attack_ = value; break;
    case P::Release: release_ = value; break;
    case P::Knee: knee_ = value; break;
    case P::Makeup: makeup_ = value; break;
    case P::Count: break;
  }
}

void Compressor::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  const float a = time_coefficient(attack_, sample_rate_);
  const float r = time_coefficient(release_, sample_rate_);
  // Gain change in dB per dB of overshoot: 0 at ratio 1, towards -1.
  const float slope = 1.0f / std::max(ratio_, 1.0f) - 1.0f;
  const float knee = knee_;
  float g = gain_db_;
  const float quiet = quiet_below(threshold_, knee);
  const float threshold = threshold_;
  const float makeup = makeup_;
  // A stretch of frames goes in three loops: the levels (logarithms), the
  // gain's recurrence, then the gains (exponentials) applied. The library
  // calls run in loops of their own, with nothing else to keep across them.
  constexpr std::size_t kStretch = 64;
  float peaks[kStretch];
  float levels[kStretch];
  for (std::size_t start = 0; start < n; start += kStretch) {
    const std::size_t count = std::min(kStretch, n - start);
    float* const out_l = left.data() + start;
    float* const out_r = right.data() + start;
    for (std::size_t i = 0; i < count; ++i) {
      const float peak = std::max(std::max(std::fabs(out_l[i]), std::fabs(out_r[i])), kLevelFloor);
      peaks[i] = peak;
      levels[i] = peak < quiet ? 0.0f : level_db(peak) - threshold;
    }
    // levels[i] becomes the frame's gain in dB.
    for (std::size_t i = 0; i < count; ++i) {
      const float x = levels[i];
      float t;
      if (peaks[i] < quiet || 2.0f * x < -knee) {
        t = 0.0f;
      } else if (knee > 0.0f && knee >= 2.0f * std::fabs(x)) {
        const float over = x + knee / 2.0f;
        t = slope * over * over / (2.0f * knee);
      } else {
        t = slope * x;
      }
      t = t + (g - t) * (t < g ? a : r);
      // A non-finite level (or parameter) leaves no gain reduction behind.
      g = core::flush(t > -0.000001f ? std::min(t, 0.0f) : t);
      levels[i] = makeup + g;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const float gain = db_to_gain(levels[i]);
      out_l[i] *= gain;
      out_r[i] *= gain;
    }
  }
  gain_db_ = g;
}

}  // namespace tonvel_dsp::effects::dynamics
