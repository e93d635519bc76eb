#include "tonvel_dsp/effects/eq/filter.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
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
  value = params::level_in_range(kParams, index, value);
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

namespace {

using core::Lanes;

// The response of `mode` from a filter's outputs; k is the damping.
template <Filter::Mode M>
Lanes pick(const filter::SvfLanesOutput& o, float k) {
  if constexpr (M == Filter::Mode::LowPass) return o.low;
  if constexpr (M == Filter::Mode::HighPass) return o.high;
  if constexpr (M == Filter::Mode::BandPass) return o.band * k;  // unity gain at the centre
  return o.low + o.high;
}

// Both channels of a stage tick together: left in lane 0, right in lane 1
// (lanes 2 and 3 idle). Each lane computes exactly what Svf::tick does.
filter::SvfLanes stage_lanes(const filter::Svf& left, const filter::Svf& right) {
  filter::SvfLanes s;
  s.ic1eq = Lanes{left.ic1eq, right.ic1eq, 0.0f, 0.0f};
  s.ic2eq = Lanes{left.ic2eq, right.ic2eq, 0.0f, 0.0f};
  return s;
}

void set_coefficients(filter::SvfLanes& s, const filter::Svf& from) {
  s.k = core::all_lanes(from.k);
  s.a1 = core::all_lanes(from.a1);
  s.a2 = core::all_lanes(from.a2);
  s.a3 = core::all_lanes(from.a3);
}

void store_states(const filter::SvfLanes& s, filter::Svf& left, filter::Svf& right) {
  left.ic1eq = s.ic1eq[0];
  right.ic1eq = s.ic1eq[1];
  left.ic2eq = s.ic2eq[0];
  right.ic2eq = s.ic2eq[1];
}

}  // namespace

template <Filter::Mode M, bool TwoStage>
void Filter::run(std::span<float> left, std::span<float> right, std::size_t n, float k) {
  filter::SvfLanes stages[2] = {stage_lanes(svf_[0], svf_[1]), stage_lanes(svf_[2], svf_[3])};
  for (filter::SvfLanes& s : stages) set_coefficients(s, svf_[0]);
  // A local glide: the block's stores could alias the member.
  Smoother glide = cutoff_;
  // The four filters share the rate, so one set gives every one's
  // coefficients.
  const auto set_cutoff = [&](float cutoff) {
    svf_[0].set(cutoff, k);
    for (std::size_t j = 1; j < svf_.size(); ++j) svf_[j].set_like(svf_[0]);
    for (filter::SvfLanes& s : stages) set_coefficients(s, svf_[0]);
  };
  const auto tick = [&](std::size_t i) {
    Lanes y = pick<M>(stages[0].tick(Lanes{left[i], right[i], 0.0f, 0.0f}), k);
    if constexpr (TwoStage) y = pick<M>(stages[1].tick(y), k);
    left[i] = y[0];
    right[i] = y[1];
  };
  // A glide at rest (its step gives back its own value) gives the same
  // cutoff, and so the same coefficients, at every interval of the block:
  // they are set once.
  Smoother probe = glide;
  if (std::bit_cast<uint32_t>(probe.next()) == std::bit_cast<uint32_t>(glide.current)) {
    if (n > 0) set_cutoff(glide.current);
    for (std::size_t i = 0; i < n; ++i) tick(i);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const float cutoff = glide.next();
      if (i % kCoefficientInterval == 0) set_cutoff(cutoff);
      tick(i);
    }
  }
  cutoff_ = glide;
  store_states(stages[0], svf_[0], svf_[1]);
  if constexpr (TwoStage) store_states(stages[1], svf_[2], svf_[3]);
}

void Filter::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  const float k = 1.0f / std::fmax(resonance_, 0.3f);
  const auto run_mode = [&]<Mode M>() {
    if (two_stage_) {
      run<M, true>(left, right, n, k);
    } else {
      run<M, false>(left, right, n, k);
    }
  };
  switch (mode_) {
    case Mode::LowPass: run_mode.template operator()<Mode::LowPass>(); break;
    case Mode::HighPass: run_mode.template operator()<Mode::HighPass>(); break;
    case Mode::BandPass: run_mode.template operator()<Mode::BandPass>(); break;
    case Mode::Notch: run_mode.template operator()<Mode::Notch>(); break;
  }
}

}  // namespace tonvel_dsp::effects::eq
