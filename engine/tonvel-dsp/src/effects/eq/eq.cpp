/*
 * Implements the band equaliser from a constexpr parameter table: kParams describes each parameter
 * by its Param enum value, band_of maps a parameter to one of the seven bands, and desc builds its
 * parameter list from that table. set_param passes the value through level_in_range, stores it and
 * marks the parameter's band dirty. process redesigns dirty bands, jumping or gliding each band's
 * left and right biquads to the new coefficients, then runs the active bands in order.
 */
#include "tonvel_dsp/effects/eq/eq.hpp"

#include <cmath>
#include <string_view>

#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/effects/block.hpp"
#include "tonvel_dsp/effects/registry.hpp"
#include "tonvel_dsp/params/param_table.hpp"

namespace tonvel_dsp::effects::eq {

namespace {

using namespace tonvel_dsp::params;
using P = Eq::Param;

// Butterworth Q of the cuts and shelves.
constexpr float kQ0 = 0.70710677f;

// Gains this close to 0 dB leave a shelf or peak band out of the chain.
constexpr float kFlatGainDb = 0.0001f;

constexpr std::string_view kPeakFreqDoc = "Centre frequency of the peak band.";
constexpr std::string_view kPeakGainDoc = "Gain of the peak band.";
constexpr std::string_view kPeakQDoc =
    "Quality factor of the peak band (centre frequency over bandwidth).";

// The bands, in processing order.
enum Band : uint32_t { kLowCutBand, kLowShelf, kPeak1, kPeak2, kPeak3, kHighShelf, kHighCutBand };
// Keeps the Band enum and kBands the same length, so design's cases and the loops in process cover
// the same bands.
static_assert(kHighCutBand + 1 == Eq::kBands);

// The band a parameter belongs to.
constexpr Band band_of(P p) {
  // HighCut and the Count sentinel both fall through to the high cut band; set_param returns
  // before Count reaches this call.
  switch (p) {
    case P::LowCut: return kLowCutBand;
    case P::LowFreq:
    case P::LowGain: return kLowShelf;
    case P::Mid1Freq:
    case P::Mid1Gain:
    case P::Mid1Q: return kPeak1;
    case P::Mid2Freq:
    case P::Mid2Gain:
    case P::Mid2Q: return kPeak2;
    case P::Mid3Freq:
    case P::Mid3Gain:
    case P::Mid3Q: return kPeak3;
    case P::HighFreq:
    case P::HighGain: return kHighShelf;
    case P::HighCut:
    case P::Count: break;
  }
  return kHighCutBand;
}

constexpr std::size_t at(P p) { return static_cast<std::size_t>(p); }

// Rows are listed in Param order so a row's position equals its index; the static_assert below
// checks that ordering at compile time.
constexpr ParamRow kParams[] = {
    num(P::LowCut, "low_cut", ParamUnit::Hertz, true,
        "High-pass corner (12 dB/octave). Off at 10 Hz.", 10, 2000, 10),
    num(P::LowFreq, "low_freq", ParamUnit::Hertz, true, "Low shelf corner frequency.", 20, 1000,
        100),
    num(P::LowGain, "low_gain", ParamUnit::Decibel, true, "Low shelf gain.", -24, 24, 0),
    num(P::Mid1Freq, "mid1_freq", ParamUnit::Hertz, true, kPeakFreqDoc, 20, 20000, 300),
    num(P::Mid1Gain, "mid1_gain", ParamUnit::Decibel, true, kPeakGainDoc, -24, 24, 0),
    num(P::Mid1Q, "mid1_q", ParamUnit::Scalar, true, kPeakQDoc, 0.1, 18, 1),
    num(P::Mid2Freq, "mid2_freq", ParamUnit::Hertz, true, kPeakFreqDoc, 20, 20000, 1000),
    num(P::Mid2Gain, "mid2_gain", ParamUnit::Decibel, true, kPeakGainDoc, -24, 24, 0),
    num(P::Mid2Q, "mid2_q", ParamUnit::Scalar, true, kPeakQDoc, 0.1, 18, 1),
    num(P::Mid3Freq, "mid3_freq", ParamUnit::Hertz, true, kPeakFreqDoc, 20, 20000, 4000),
    num(P::Mid3Gain, "mid3_gain", ParamUnit::Decibel, true, kPeakGainDoc, -24, 24, 0),
    num(P::Mid3Q, "mid3_q", ParamUnit::Scalar, true, kPeakQDoc, 0.1, 18, 1),
    num(P::HighFreq, "high_freq", ParamUnit::Hertz, true, "High shelf corner frequency.", 1000,
        20000, 8000),
    num(P::HighGain, "high_gain", ParamUnit::Decibel, true, "High shelf gain.", -24, 24, 0),
    num(P::HighCut, "high_cut", ParamUnit::Hertz, true,
        "Low-pass corner (12 dB/octave). Off at 22 kHz.", 200, 22000, 22000),
};
static_assert(follows<P>(kParams));

}  // namespace

EffectDesc Eq::desc() {
  std::vector<ParamDesc> params = param_descs(kParams);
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

// Marking every band after the defaults makes the first process set all coefficients at once
// instead of gliding.
Eq::Eq() {
  apply_defaults(*this, desc());
  mark_all();
}

void Eq::mark_all() {
  dirty_.fill(true);
  first_.fill(true);
}

// The negated test also rejects a NaN rate, since any comparison with NaN is false.
void Eq::prepare(float sample_rate, uint32_t /*max_block*/) {
  // The designers limit frequencies to [1, 0.49·rate]; refuse a rate for
  // which that range is empty here rather than on the audio thread.
  if (!(0.49f * sample_rate >= 1.0f)) {
    tonvel_base::internal_fault("sample rate too low for the equaliser");
  }
  sample_rate_ = sample_rate;
  reset();
}

// Zeroes the biquad states and marks every band, so the next process sets coefficients directly
// and any band that was gliding off leaves the chain.
void Eq::reset() {
  for (filter::Biquad& bq : biquads_) {
    bq.z1 = 0.0f;
    bq.z2 = 0.0f;
  }
  mark_all();
}

// The stored value is whatever level_in_range returns, so the equality test compares against the
// checked value; an index that maps to Count is ignored.
void Eq::set_param(uint32_t index, float value) {
  value = params::level_in_range(kParams, index, value);
  const P p = param_at<P>(index);
  if (p == P::Count || params_[at(p)] == value) return;
  params_[at(p)] = value;
  dirty_[band_of(p)] = true;
}

// Returns a band's coefficients and whether it belongs in the chain; a band that is off gets
// default-constructed coefficients.
Eq::Design Eq::design(uint32_t band) const {
  const double rate = sample_rate_;
  const auto& p = params_;
  const auto value = [&p](P param) { return p[at(param)]; };
  using filter::BiquadCoefs;
  switch (band) {
    case kLowCutBand:
      // The threshold sits just above the 10 Hz minimum, so the minimum counts as off.
      if (value(P::LowCut) > 10.01f) {
        return {BiquadCoefs::design(BiquadCoefs::kHighPass, value(P::LowCut), kQ0, 0.0, rate), true};
      }
      break;
    case kLowShelf:
      if (std::fabs(value(P::LowGain)) > kFlatGainDb) {
        return {BiquadCoefs::design(BiquadCoefs::kLowShelf, value(P::LowFreq), kQ0,
                                    value(P::LowGain), rate),
                true};
      }
      break;
    case kPeak1:
    case kPeak2:
    case kPeak3: {
      // Each peak band's freq, gain and q follow the previous band's.
      const std::size_t freq = at(P::Mid1Freq) + 3 * (band - kPeak1);
      // For kPeak2: freq = 3 + 3·1 = 6, so gain is p[7] and q is p[8].
      const float gain = p[freq + 1];
      if (std::fabs(gain) > kFlatGainDb) {
        return {BiquadCoefs::design(BiquadCoefs::kPeak, p[freq], p[freq + 2], gain, rate), true};
      }
      break;
    }
    case kHighShelf:
      if (std::fabs(value(P::HighGain)) > kFlatGainDb) {
        return {BiquadCoefs::design(BiquadCoefs::kHighShelf, value(P::HighFreq), kQ0,
                                    value(P::HighGain), rate),
                true};
      }
      break;
    default:
      // At 44100 Hz, 0.49·rate is 21609, so both 22000 and 21700 leave the low-pass out.
      if (value(P::HighCut) < 0.49f * sample_rate_ && value(P::HighCut) < 21999.0f) {
        return {BiquadCoefs::design(BiquadCoefs::kLowPass, value(P::HighCut), kQ0, 0.0, rate), true};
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
    // A first design or a band that stays off jumps; any other change glides, including a band
    // switched on from off.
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
  // Bands run in enum order, low cut first and high cut last, each channel through its own biquad.
  for (uint32_t b = 0; b < kBands; ++b) {
    if (!active_[b]) continue;
    biquads_[2 * b].process(left.first(n));
    biquads_[2 * b + 1].process(right.first(n));
  }
}

}  // namespace tonvel_dsp::effects::eq
