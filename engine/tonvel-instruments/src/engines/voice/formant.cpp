/*
 * Renders sung vowels for each voice. start clears the source and filter states, sets the formants
 * at once for the vowel parameter, and gives each note its own vibrato rate and phase. Once per
 * block, render starts a glide if the vowel parameter moved and sets the tilt cutoff from tension
 * and velocity. Each sample then passes from vibrato through the sawtooth, tilt and breath mix
 * into the five weighted band-passes and the envelope. set_formants interpolates between adjacent
 * table vowels and scales for the voice type.
 */
#include "engines/voice.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "engines/common/build_with_envelope.hpp"
#include "engines/common/one_pole_coefficient.hpp"
#include "engines/common/start_envelope.hpp"
#include "engines/common/velocity.hpp"
#include "engines/common/voice_start.hpp"

namespace tonvel_instruments::engines::voice {

using P = Param;
using tonvel_dsp::params::index;

using tonvel_dsp::core::bounds;
using tonvel_dsp::core::clamp;

namespace {

using tonvel_dsp::core::flush;
using tonvel_dsp::filter::BiquadCoefs;

// ln 10 / 20: decibels to a natural-log gain.
constexpr float kDbToLog = 0.115129255f;
// Formants stay below this fraction of the rate.
constexpr float kFormantLimit = 0.45f;

// Average formant frequencies (Hz) and levels (dB) of the vowels a, e, i,
// o, u, in that order.
constexpr float kFreq[kVowels][kFormants] = {{650, 1080, 2650, 2900, 3250},
                                             {400, 1700, 2600, 3200, 3580},
                                             {290, 1870, 2800, 3250, 3540},
                                             {400, 800, 2600, 2800, 3000},
                                             {350, 600, 2700, 2900, 3300}};
constexpr float kLevel[kVowels][kFormants] = {{0, -6, -7, -8, -22},
                                              {0, -14, -12, -14, -20},
                                              {0, -15, -18, -20, -30},
                                              {0, -10, -12, -12, -26},
                                              {0, -20, -32, -28, -36}};
// The same for every vowel.
constexpr float kBandwidth[kFormants] = {80, 90, 120, 130, 140};
// Formant scale by voice type (soprano, alto, tenor, bass): a smaller vocal
// tract has higher formants.
constexpr float kVoiceScale[] = {1.22f, 1.12f, 1.0f, 0.9f};
constexpr size_t kLastVoice = 3;

// The step for each sample is (to − from)/n per coefficient; callers pass n > 0.
BiquadCoefs difference(const BiquadCoefs& to, const BiquadCoefs& from, float n) {
  return {(to.b0 - from.b0) / n, (to.b1 - from.b1) / n, (to.b2 - from.b2) / n,
          (to.a1 - from.a1) / n, (to.a2 - from.a2) / n};
}

void advance(BiquadCoefs& c, const BiquadCoefs& step) {
  c.b0 += step.b0;
  c.b1 += step.b1;
  c.b2 += step.b2;
  c.a1 += step.a1;
  c.a2 += step.a2;
}

}  // namespace

float FormantSection::tick(float x) {
  if (glide > 0) {
    glide -= 1;
    // A glide of n samples takes n − 1 steps and then lands exactly on target, so rounding in the
    // summed steps leaves no lasting offset.
    if (glide == 0) {
      current = target;
    } else {
      advance(current, step);
    }
  }
  const float y = current.b0 * x + s1;
  s1 = flush(current.b1 * x - current.a1 * y + s2);
  s2 = flush(current.b2 * x - current.a2 * y);
  return y;
}

BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  return common::build_with_envelope<Formant>(desc(), spec, false, seed);
}

Formant::Formant(params::Resolved resolved, common::EnvSettings env_settings)
    : params(std::move(resolved)),
      env(env_settings) {}

void Formant::set_formants(Voice& v, uint32_t n, float x) const {
  // Example: x = 2.3 gives i = 2 and u = 0.3, between i and o. x = 4 gives i = 3 and u = 1,
  // exactly u, which is why i stops at kVowels − 2.
  const float c = clamp(x, bounds(0.0f, 4.0f));
  const size_t i = std::min<size_t>(tonvel_base::saturating_cast<size_t>(c), kVowels - 2);
  const float u = c - static_cast<float>(i);
  // A choice past the table takes the last scale, bass.
  const float scale = kVoiceScale[std::min(params.choices[index(P::Voice)], kLastVoice)];
  for (size_t k = 0; k < kFormants; ++k) {
    const float f =
        std::min(scale * (kFreq[i][k] + u * (kFreq[i + 1][k] - kFreq[i][k])), kFormantLimit * rate);
    const BiquadCoefs coefs =
        BiquadCoefs::design(BiquadCoefs::kBandPass, f, f / kBandwidth[k], 0.0, rate);
    const float level = kLevel[i][k] + u * (kLevel[i + 1][k] - kLevel[i][k]);
    // Decibels to linear: -6 dB gives about 0.501.
    v.gains[k] = std::exp(level * kDbToLog);
    FormantSection& s = v.sections[k];
    if (n > 0) {
      s.target = coefs;
      // The step starts from the current coefficients, so a glide begun mid-glide continues from
      // where the filter is.
      s.step = difference(coefs, s.current, static_cast<float>(n));
      s.glide = n;
    } else {
      s.current = coefs;
      s.target = coefs;
      s.glide = 0;
    }
  }
  v.vowel = x;
}

FormantVoice Formant::make_voice(float sample_rate) const {
  FormantVoice v;
  // Only a starting value: render overwrites the coefficient every block.
  v.tilt = tonvel_dsp::filter::OnePole(2000.0f, sample_rate);
  v.glottis.sample_rate = sample_rate;
  v.glottis.shape = tonvel_dsp::osc::Oscillator::kSaw;
  v.glottis.pulse_width = 0.5f;
  v.env = tonvel_dsp::env::Adsr(sample_rate);
  return v;
}

void Formant::start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  const auto& val = params.values;
  v.noise.seed(note_seed);
  v.glottis.phase = 0.0f;
  v.tilt.state = 0.0f;
  for (auto& s : v.sections) {
    s.s1 = 0.0f;
    s.s2 = 0.0f;
  }
  // n = 0 sets the formants at once, so a note never glides from the previous note's vowel.
  set_formants(v, 0, val[index(P::Vowel)]);
  v.freq = note.freq;
  v.bend = 1.0f;
  v.velocity = common::unit_velocity(note.velocity);
  // Each note's vibrato runs up to 5 % faster or slower, from its own phase.
  const float w = v.noise.bipolar();
  const float vibrato_rate = val[index(P::VibratoRate)] * (1.0f + 0.05f * w);
  const float phase = v.noise.unit();
  v.vibrato.start(vibrato_rate, val[index(P::VibratoDelay)], rate);
  // The phase is assigned after start, so the drawn phase is the one the vibrato begins from.
  v.vibrato.phase = phase;
  common::start_envelope(v.env, env);
}

bool Formant::render(Voice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  // right must hold at least n samples, since it is written at every index of left.
  const size_t n = left.size();
  // The raw value is compared, so an out-of-range vowel that clamps to the
  // same table position still counts as a change.
  if (val[index(P::Vowel)] != v.vowel) set_formants(v, static_cast<uint32_t>(n), val[index(P::Vowel)]);
  const float breath = val[index(P::Breath)];
  // Vocal effort brightens the source: the tilt low-pass opens.
  const float e = val[index(P::Tension)] * (0.4f * v.velocity + 0.6f);
  const float cutoff = clamp(500.0f + 5500.0f * e * e, 0.1f, 0.49f * rate);
  v.tilt.coefficient = common::one_pole_coefficient(cutoff, rate);
  // Velocity 0 gives 0.225 and velocity 1 gives 0.9.
  const float out_gain = (0.75f * v.velocity + 0.25f) * 0.9f;
  // At full breath the sawtooth keeps 0.4 of its weight and noise enters at 0.35.
  const float source_weight = 1.0f - 0.6f * breath;
  const float depth = val[index(P::VibratoDepth)];
  for (size_t i = 0; i < n; ++i) {
    const float m = v.vibrato.step(depth);
    v.glottis.increment =
        clamp(v.freq * v.bend * m / v.glottis.sample_rate, bounds(0.0f, 0.49f));
    const float saw = v.glottis.tick_pm();
    const float tilted = v.tilt.tick(saw);
    const float source = source_weight * tilted + breath * 0.35f * v.noise.bipolar();
    float sum = 0.0f;
    for (size_t k = 0; k < kFormants; ++k) sum += v.gains[k] * v.sections[k].tick(source);
    const float out = out_gain * sum * v.env.next();
    left[i] = out;
    right[i] = out;
  }
  // The voice reports sound until its envelope goes idle.
  return !v.env.idle();
}

}  // namespace tonvel_instruments::engines::voice
