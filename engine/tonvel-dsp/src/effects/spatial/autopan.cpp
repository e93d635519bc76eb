/*
 * Moves a stereo signal between left and right with a constant-power gain pair driven by one Lfo.
 * kParams feeds both desc and the level_in_range call in set_param. set_param and set_choice store
 * rate, depth and shape, and push rate and shape into the Lfo at once. reset reapplies the stored
 * shape and rate and restarts at phase 0, so these settings survive a later prepare.
 */
#include "tonvel_dsp/effects/spatial/autopan.hpp"

#include <cmath>
#include <span>
#include <string_view>

#include "effects/spatial/shape.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/params/param_table.hpp"
#include "tonvel_dsp/effects/registry.hpp"

namespace tonvel_dsp::effects::spatial {

namespace {

using namespace tonvel_dsp::params;
using P = AutoPan::Param;

constexpr float kQuarterPi = 0.7853982f;
constexpr float kSqrt2 = 1.4142135f;
// The auto-pan offers the first two shapes.
constexpr std::span<const std::string_view> kPanShapes = std::span(kShapeNames).first(2);

constexpr ParamRow kParams[] = {
    num(P::Rate, "rate", ParamUnit::Hertz, true, "Rate of the movement.", 0.02, 20, 0.5),
    num(P::Depth, "depth", ParamUnit::Ratio, true,
        "How far the image travels (1 = hard left to hard right).", 0, 1, 1),
    choice(P::Shape, "shape", kPanShapes, "sine", "Trajectory of the movement."),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc AutoPan::desc() {
  return effects::desc(
      "autopan", "Auto Pan", "modulation",
      "Periodic left-right movement with a constant-power balance law. At depth 0 the signal is "
      "unchanged.",
      0.0, 1.0,
      param_descs(kParams),
      {
          preset("slow_drift", "Subtle motion.", {{"rate", 0.1}, {"depth", 0.4}}),
      },
      0);
}

AutoPan::AutoPan() { reset(); }

// Seeding and setting the rate come before reset, so the Lfo starts from the seed at phase 0 with
// the stored shape and rate. max_block is unused because process keeps no per-block buffers.
void AutoPan::prepare(float sample_rate, uint32_t /*max_block*/) {
  lfo_.seed(core::Lfo::kSeeds[0]);
  lfo_.set_sample_rate(sample_rate);
  reset();
}

void AutoPan::reset() {
  // A stored choice past the shape list falls back to sine.
  lfo_.set_shape(shape_of_choice(shape_).value_or(core::LfoShape::Sine));
  lfo_.set_rate(rate_);
  lfo_.set_phase(0.0f);
}

void AutoPan::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Rate:
      rate_ = value;
      lfo_.set_rate(value);
      break;
    case P::Depth:
      depth_ = value;
      break;
    default:
      break;
  }
}

void AutoPan::set_choice(uint32_t index, uint32_t choice) {
  if (param_at<P>(index) != P::Shape) return;
  // An unknown choice position leaves both shape_ and the Lfo unchanged.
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
    // Example at d = 1 and h = 0.5: angle = 1.5·π/4 ≈ 1.178 rad, so the left gain is ≈ 0.383·√2 ≈
    // 0.54 and the right gain is ≈ 0.924·√2 ≈ 1.31. The squared gains always sum to 2.
    left[i] = left[i] * std::cos(angle) * kSqrt2;
    right[i] = right[i] * std::sin(angle) * kSqrt2;
  }
}

}  // namespace tonvel_dsp::effects::spatial
