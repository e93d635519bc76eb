/*
 * Bit-crusher effect built on a typed parameter table. kParams pairs each row with a Param value.
 * desc and set_param both read it, and set_param maps a raw index back to a Param with param_at.
 * process rounds each sample to 2^(bits − 1) steps per unit and holds one of every downsample_
 * samples, keeping the hold counter across blocks.
 */
#include "tonvel_dsp/effects/color/bitcrusher.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_dsp::effects::color {

namespace {

using namespace tonvel_dsp::params;
using P = BitCrusher::Param;

constexpr ParamRow kParams[] = {
    num(P::Bits, "bits", ParamUnit::Count, true, "Word length after quantisation.", 1, 24, 8),
    num(P::Downsample, "downsample", ParamUnit::Count, true,
        "Each sample is held for this many samples.", 1, 64, 4),
};
// Compile-time check, through follows, that the rows follow the order of Param.
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc BitCrusher::desc() {
  std::vector<ParamDesc> params = param_descs(kParams);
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

// prepare ignores the rate and only clears the hold state.
void BitCrusher::prepare(float /*sample_rate*/, uint32_t /*max_block*/) { reset(); }

void BitCrusher::reset() {
  counter_ = 0;
  held_left_ = 0.0f;
  held_right_ = 0.0f;
}

void BitCrusher::set_param(uint32_t index, float value) {
  // The value goes through level_in_range for its row before it is stored.
  value = params::level_in_range(kParams, index, value);
  switch (param_at<P>(index)) {
    case P::Bits:
      // fmax/fmin clamp to [1, 24] and map NaN to 1 bit instead of keeping it.
      bits_ = std::fmin(std::fmax(value, 1.0f), 24.0f);
      break;
    case P::Downsample: {
      const uint32_t count = tonvel_base::saturating_cast<uint32_t>(value);
      // Zero becomes 1 so the modulo in process never divides by zero; larger counts stop at
      // kMaxDownsample.
      downsample_ = count == 0 ? 1 : std::min(count, kMaxDownsample);
      break;
    }
    // Count is the number of parameters, not a parameter, so it does nothing.
    case P::Count:
      break;
  }
}

void BitCrusher::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  // At 4 bits q = 8, so 0.3 rounds to 2/8 = 0.25.
  const float q = std::exp2(bits_ - 1.0f);
  for (std::size_t i = 0; i < n; ++i) {
    if (counter_ == 0) {
      held_left_ = std::round(left[i] * q) / q;
      held_right_ = std::round(right[i] * q) / q;
    }
    // With downsample 16, only samples 0, 16, 32 … are captured; counter_ carries across blocks.
    counter_ = (counter_ + 1) % downsample_;
    left[i] = held_left_;
    right[i] = held_right_;
  }
}

}  // namespace tonvel_dsp::effects::color
