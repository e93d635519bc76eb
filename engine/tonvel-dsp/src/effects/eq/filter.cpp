#include "tonvel_dsp/effects/eq/filter.hpp"

#include <cmath>
#include <iterator>
#include <string_view>

#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_dsp::effects::eq {

namespace {

using namespace tonvel_dsp::params;
using P = Filter::Param;

// The responses; a choice past the last selects the notch.
constexpr ChoiceRow<Filter::Mode> kModes[] = {
    {"lowpass", Filter::Mode::LowPass},
    {"highpass", Filter::Mode::HighPass},
    {"bandpass", Filter::Mode::BandPass},
    {"notch", Filter::Mode::Notch},
};
constexpr auto kModeNames = choice_names(kModes);
// One stage, then two.
constexpr std::string_view kSlopes[] = {"12db", "24db"};

constexpr ParamRow kParams[] = {
    choice(P::Mode, "mode", kModeNames, "lowpass", "Response type."),
    num(P::Cutoff, "cutoff", ParamUnit::Hertz, true, "Corner or centre frequency.", 20, 20000,
        1000),
    num(P::Resonance, "resonance", ParamUnit::Scalar, true,
        "Quality factor; 0.707 is maximally flat.", 0.3, 20, 0.7071067811865476),
    choice(P::Slope, "slope", kSlopes, "12db",
           "Steepness per octave (one or two cascaded stages)."),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Filter::desc() {
  std::vector<ParamDesc> params = param_descs(kParams);
  std::vector<PresetDesc> presets;
  presets.push_back(preset("dark", "Roll off the top.", {{"cutoff", 2500}}));
  presets.push_back(
      preset("resonant_sweep", "Emphasised corner.", {{"cutoff", 800}, {"resonance", 4}}));
  return effects::desc("filter", "Filter", "tone",
                       "Resonant state-variable filter. Stable under fast modulation of the "
                       "cutoff.",
                       0.0, 1.0, std::move(params), std::move(presets), 0);
}

Filter::Filter() {
  apply_defaults(*this, desc());
  cutoff_.coefficient = time_coefficient(0.005f, sample_rate_);
  cutoff_.current = cutoff_.target;
}

void Filter::prepare(float sample_rate, uint32_t /*max_block*/) {
  // The state-variable filter limits its cutoff to [5, 0.49·rate]; refuse a
  // rate for which that range is empty here rather than on the audio thread.
  if (!(0.49f * sample_rate >= 5.0f)) {
    tonvel_base::internal_fault("sample rate too low for the filter effect");
  }
  sample_rate_ = sample_rate;
  cutoff_.coefficient = time_coefficient(0.005f, sample_rate);
  cutoff_.current = cutoff_.target;
  for (filter::Svf& s : svf_) s = filter::Svf(sample_rate);
}

void Filter::reset() {
  for (filter::Svf& s : svf_) {
    s.ic1eq = 0.0f;
    s.ic2eq = 0.0f;
  }
  cutoff_.current = cutoff_.target;
}

void Filter::set_param(uint32_t index, float value) {
  switch (param_at<P>(index)) {
    case P::Cutoff: cutoff_.target = value; break;
    case P::Resonance: resonance_ = value; break;
    default: break;
  }
}

void Filter::set_choice(uint32_t index, uint32_t choice) {
  switch (param_at<P>(index)) {
    case P::Mode:
      mode_ = choice_value<Mode>(kModes, choice).value_or(Mode::Notch);
      break;
    case P::Slope: two_stage_ = choice == 1; break;
    default: break;
  }
}

void Filter::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  const float k = 1.0f / std::fmax(resonance_, 0.3f);
  const auto pick = [this, k](filter::SvfOutput o) {
    switch (mode_) {
      case Mode::LowPass: return o.low;
      case Mode::HighPass: return o.high;
      case Mode::BandPass: return o.band * k;  // unity gain at the centre
      case Mode::Notch: break;
    }
    return o.low + o.high;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const float cutoff = cutoff_.next();
    if (i % kCoefficientInterval == 0) {
      for (filter::Svf& s : svf_) s.set(cutoff, k);
    }
    float l = pick(svf_[0].tick(left[i]));
    float r = pick(svf_[1].tick(right[i]));
    if (two_stage_) {
      l = pick(svf_[2].tick(l));
      r = pick(svf_[3].tick(r));
    }
    left[i] = l;
    right[i] = r;
  }
}

}  // namespace tonvel_dsp::effects::eq
