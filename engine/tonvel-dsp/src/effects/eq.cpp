/*
 * Holds two stereo effects: a band equaliser and a state-variable filter. For Eq, set_param stores
 * a value and marks its band dirty; process then redesigns each dirty band and either jumps the
 * band's two biquads (index 2b left, 2b+1 right) to the new coefficients or lets them glide there,
 * and then runs every active band in index order over both channels. prepare checks the rate and
 * calls reset, which zeroes the filter states and marks every band for a fresh design. For Filter,
 * the cutoff passes through a smoother stepped once per frame, and coefficients are refreshed
 * every kCoefficientInterval frames for one or two cascaded stages per channel.
 */
#include "tonvel_dsp/effects/eq.hpp"

#include <cmath>
#include <string>

#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/level.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_ir/util/fault.hpp"

namespace tonvel_dsp::effects::eq {

namespace {

// Butterworth Q of the cuts and shelves.
constexpr float kQ0 = 0.70710677f;

// Which band each of the 15 parameters belongs to.
constexpr std::array<uint32_t, Eq::kParams> kBandOfParam{0, 1, 1, 2, 2, 2, 3, 3, 3,
                                                         4, 4, 4, 5, 5, 6};

// Indices into params_; the mid bands share one name: band 2 uses 3, 4 and 5 for freq, gain and q,
// band 3 uses 6 to 8, and band 4 uses 9 to 11, matching kBandOfParam.
enum : uint32_t {
  kLowCut = 0,
  kLowFreq = 1,
  kLowGain = 2,
  kMid1Freq = 3,  // each mid band: freq, gain, q
  kHighFreq = 12,
  kHighGain = 13,
  kHighCut = 14,
};

// Gains this close to 0 dB leave a shelf or peak band out of the chain.
constexpr float kFlatGainDb = 0.0001f;

}  // namespace

EffectDesc Eq::desc() {
  std::vector<ParamDesc> params;
  // The default of 10 is also the minimum, and design treats it as off, so a new Eq has no
  // high-pass.
  params.push_back(ParamDesc::num("low_cut", ParamUnit::Hertz, true,
                                  "High-pass corner (12 dB/octave). Off at 10 Hz.", 10, 2000, 10));
  params.push_back(
      ParamDesc::num("low_freq", ParamUnit::Hertz, true, "Low shelf corner frequency.", 20, 1000,
                     100));
  params.push_back(
      ParamDesc::num("low_gain", ParamUnit::Decibel, true, "Low shelf gain.", -24, 24, 0));
  constexpr double kMidCentres[] = {300, 1000, 4000};
  for (int band = 1; band <= 3; ++band) {
    const std::string n = std::to_string(band);
    params.push_back(ParamDesc::num("mid" + n + "_freq", ParamUnit::Hertz, true,
                                    "Centre frequency of the peak band.", 20, 20000,
                                    kMidCentres[band - 1]));
    params.push_back(ParamDesc::num("mid" + n + "_gain", ParamUnit::Decibel, true,
                                    "Gain of the peak band.", -24, 24, 0));
    params.push_back(ParamDesc::num(
        "mid" + n + "_q", ParamUnit::Scalar, true,
        "Quality factor of the peak band (centre frequency over bandwidth).", 0.1, 18, 1));
  }
  params.push_back(ParamDesc::num("high_freq", ParamUnit::Hertz, true,
                                  "High shelf corner frequency.", 1000, 20000, 8000));
  params.push_back(
      ParamDesc::num("high_gain", ParamUnit::Decibel, true, "High shelf gain.", -24, 24, 0));
  // The default of 22000 is above the 21999 that design needs for a low-pass, so the high cut
  // starts out off.
  params.push_back(ParamDesc::num("high_cut", ParamUnit::Hertz, true,
                                  "Low-pass corner (12 dB/octave). Off at 22 kHz.", 200, 22000,
                                  22000));

  std::vector<PresetDesc> presets;
  presets.push_back(preset("air", "Open the top.", {{"high_freq", 10000}, {"high_gain", 4}}));
  presets.push_back(preset("warm", "Fuller lows, softer highs.",
                           {{"low_gain", 3}, {"high_gain", -2.5}, {"high_freq", 6000}}));
  presets.push_back(
      preset("clean_lows", "Remove rumble and mud.",
             {{"low_cut", 60}, {"mid1_freq", 250}, {"mid1_gain", -3}, {"mid1_q", 1.2}}));
  presets.push_back(preset("presence", "Bring a part forward.",
                           {{"mid2_freq", 3000}, {"mid2_gain", 3.5}, {"mid2_q", 0.9}}));
  presets.push_back(
      preset("telephone", "Band-limited.",
             {{"low_cut", 300}, {"high_cut", 3400}, {"mid2_freq", 1500}, {"mid2_gain", 4}}));

  return effects::desc("eq", "Parametric EQ", "tone",
                       "Low cut, low shelf, three parametric peaks, high shelf and high cut. "
                       "Minimum-phase biquads; flat bands are bit-transparent.",
                       0.0, 1.0, std::move(params), std::move(presets), 0);
}

// Marking every band after the defaults makes the first process design every band and set its
// coefficients at once rather than gliding from nothing.
Eq::Eq() {
  apply_defaults(*this, desc());
  mark_all();
}

// dirty_ makes process redesign a band; first_ makes that design take effect immediately instead
// of through set_target.
void Eq::mark_all() {
  dirty_.fill(true);
  first_.fill(true);
}

// The test is negated so that a NaN rate also fails, because every comparison with NaN is false.
void Eq::prepare(float sample_rate, uint32_t /*max_block*/) {
  // The designers limit frequencies to [1, 0.49·rate]; refuse a rate for
  // which that range is empty here rather than on the audio thread.
  if (!(0.49f * sample_rate >= 1.0f)) {
    tonvel_ir::util::internal_fault("sample rate too low for the equaliser");
  }
  sample_rate_ = sample_rate;
  reset();
}

// Coefficients are kept, but marking every band makes the next process set them afresh; since
// first_ is set, active_ becomes just d.active, so a band that was gliding off drops out of the
// chain here.
void Eq::reset() {
  for (filter::Biquad& bq : biquads_) {
    bq.z1 = 0.0f;
    bq.z2 = 0.0f;
  }
  mark_all();
}

// An index past the table is ignored, and sending a value equal to the stored one causes no
// redesign.
void Eq::set_param(uint32_t index, float value) {
  if (index >= kParams || params_[index] == value) return;
  params_[index] = value;
  dirty_[kBandOfParam[index]] = true;
}

// Returns the coefficients for one band and whether the band belongs in the chain; an inactive
// band gets default-constructed coefficients.
Eq::Design Eq::design(uint32_t band) const {
  const double rate = sample_rate_;
  const auto& p = params_;
  using filter::BiquadCoefs;
  switch (band) {
    case 0:
      // The threshold sits just above the 10 Hz minimum, so the minimum counts as off.
      if (p[kLowCut] > 10.01f) {
        return {BiquadCoefs::design(BiquadCoefs::kHighPass, p[kLowCut], kQ0, 0.0, rate), true};
      }
      break;
    case 1:
      if (std::fabs(p[kLowGain]) > kFlatGainDb) {
        return {BiquadCoefs::design(BiquadCoefs::kLowShelf, p[kLowFreq], kQ0, p[kLowGain], rate),
                true};
      }
      break;
    case 2:
    case 3:
    case 4: {
      // For band 3: base = 3 + 3·1 = 6, giving freq p[6], gain p[7] and q p[8].
      const uint32_t base = kMid1Freq + 3 * (band - 2);
      if (std::fabs(p[base + 1]) > kFlatGainDb) {
        return {BiquadCoefs::design(BiquadCoefs::kPeak, p[base], p[base + 2], p[base + 1], rate),
                true};
      }
      break;
    }
    case 5:
      if (std::fabs(p[kHighGain]) > kFlatGainDb) {
        return {
            BiquadCoefs::design(BiquadCoefs::kHighShelf, p[kHighFreq], kQ0, p[kHighGain], rate),
            true};
      }
      break;
    default:
      // At 44100 Hz, 0.49·rate is 21609, so a high cut of 21700 is left out as well as the 22000
      // default.
      if (p[kHighCut] < 0.49f * sample_rate_ && p[kHighCut] < 21999.0f) {
        return {BiquadCoefs::design(BiquadCoefs::kLowPass, p[kHighCut], kQ0, 0.0, rate), true};
      }
      break;
  }
  return {BiquadCoefs{}, false};
}

void Eq::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  for (uint32_t b = 0; b < kBands; ++b) {
    if (!dirty_[b]) continue;
    const Design d = design(b);
    filter::Biquad& bl = biquads_[2 * b];
    filter::Biquad& br = biquads_[2 * b + 1];
    bool ramped = false;
    // A band's first design and a band that stays off jump straight to the new coefficients; every
    // other change glides, including a band turning on from off.
    if (first_[b] || (!d.active && !active_[b])) {
      bl.set_now(d.coefs);
      br.set_now(d.coefs);
    } else {
      bl.set_target(d.coefs);
      br.set_target(d.coefs);
      ramped = true;
    }
    // A band switched off glides to the identity and stays in the chain
    // until the next reset.
    active_[b] = d.active || ramped;
    dirty_[b] = false;
    first_[b] = false;
  }
  // Bands run in index order, low cut first and high cut last, each channel through its own
  // biquad, so left and right keep separate state.
  for (uint32_t b = 0; b < kBands; ++b) {
    if (!active_[b]) continue;
    biquads_[2 * b].process(left.first(n));
    biquads_[2 * b + 1].process(right.first(n));
  }
}

EffectDesc Filter::desc() {
  std::vector<ParamDesc> params;
  params.push_back(ParamDesc::choice("mode", {"lowpass", "highpass", "bandpass", "notch"},
                                     "lowpass", "Response type."));
  params.push_back(ParamDesc::num("cutoff", ParamUnit::Hertz, true, "Corner or centre frequency.",
                                  20, 20000, 1000));
  params.push_back(ParamDesc::num("resonance", ParamUnit::Scalar, true,
                                  "Quality factor; 0.707 is maximally flat.", 0.3, 20,
                                  0.7071067811865476));
  params.push_back(ParamDesc::choice("slope", {"12db", "24db"}, "12db",
                                     "Steepness per octave (one or two cascaded stages)."));
  std::vector<PresetDesc> presets;
  presets.push_back(preset("dark", "Roll off the top.", {{"cutoff", 2500}}));
  presets.push_back(
      preset("resonant_sweep", "Emphasised corner.", {{"cutoff", 800}, {"resonance", 4}}));
  return effects::desc("filter", "Filter", "tone",
                       "Resonant state-variable filter. Stable under fast modulation of the "
                       "cutoff.",
                       0.0, 1.0, std::move(params), std::move(presets), 0);
}

// current is set to target so the first block starts at the default cutoff instead of sweeping
// toward it.
Filter::Filter() {
  apply_defaults(*this, desc());
  cutoff_.coefficient = time_coefficient(0.005f, sample_rate_);
  cutoff_.current = cutoff_.target;
}

// Negated for the same NaN reason as Eq::prepare; rebuilding svf_ for the new rate also discards
// its state.
void Filter::prepare(float sample_rate, uint32_t /*max_block*/) {
  // The state-variable filter limits its cutoff to [5, 0.49·rate]; refuse a
  // rate for which that range is empty here rather than on the audio thread.
  if (!(0.49f * sample_rate >= 5.0f)) {
    tonvel_ir::util::internal_fault("sample rate too low for the filter effect");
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

// Indices 0 and 3 are choices handled by set_choice; values are stored here without any range
// check.
void Filter::set_param(uint32_t index, float value) {
  if (index == 1) cutoff_.target = value;
  if (index == 2) resonance_ = value;
}

// Any slope choice other than 1 means one stage; mode_ is stored as given, and pick treats every
// value past 2 as a notch.
void Filter::set_choice(uint32_t index, uint32_t choice) {
  if (index == 0) mode_ = choice;
  if (index == 3) two_stage_ = choice == 1;
}

void Filter::process(std::span<float> left, std::span<float> right) {
  const std::size_t n = block_frames(left, right);
  // k is the damping 1/Q, with Q floored at 0.3 so k is at most about 3.33; resonance 0.7071 gives
  // k ≈ 1.414, and a NaN resonance gives 0.3 because fmax returns the non-NaN operand.
  const float k = 1.0f / std::fmax(resonance_, 0.3f);
  const auto pick = [this, k](filter::SvfOutput o) {
    switch (mode_) {
      case 0: return o.low;
      case 1: return o.high;
      case 2: return o.band * k;  // unity gain at the centre
      // The low-pass plus the high-pass output gives the notch.
      default: return o.low + o.high;
    }
  };
  for (std::size_t i = 0; i < n; ++i) {
    const float cutoff = cutoff_.next();
    // i restarts at 0 each block, so coefficients are refreshed on a block's first frame and then
    // every kCoefficientInterval frames; between refreshes the smoother keeps moving, but the
    // filters hold the last cutoff set.
    if (i % kCoefficientInterval == 0) {
      for (filter::Svf& s : svf_) s.set(cutoff, k);
    }
    float l = pick(svf_[0].tick(left[i]));
    float r = pick(svf_[1].tick(right[i]));
    // The second stage runs svf_[2] and svf_[3] on the first stage's output; with one stage those
    // two keep whatever state they had.
    if (two_stage_) {
      l = pick(svf_[2].tick(l));
      r = pick(svf_[3].tick(r));
    }
    left[i] = l;
    right[i] = r;
  }
}

}  // namespace tonvel_dsp::effects::eq
