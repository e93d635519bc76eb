/*
 * Runs the drawbar organ. build hands Organ to the shared envelope builder, and make_voice sets up
 * a voice's filters and envelope for a sample rate. start resets the per-note phase, transient
 * levels and filter states, then render sums the drawbar partials and transients under the
 * envelope, writing the same signal to both channels. post then applies one shared tremolo to the
 * summed block, moving it in opposite directions in the two channels. start, render and post use
 * rate, which prepare sets, while make_voice uses its own argument.
 */
#include "engines/organ.hpp"

#include <algorithm>
#include <cmath>

#include "engines/common/build_with_envelope.hpp"
#include "engines/common/decay.hpp"
#include "engines/common/velocity.hpp"
#include "engines/common/voice_start.hpp"
#include "engines/common/sin_turns.hpp"
#include "engines/common/start_envelope.hpp"

namespace tonvel_instruments::engines::organ {

using P = Param;
using tonvel_dsp::params::index;

namespace {

// Partials at or above this fraction of the rate are muted.
constexpr float kPartialLimit = 0.45f;
// Transients below this level are no longer computed.
constexpr float kTransientFloor = 0.0001f;
// Corner of the click's one-pole filter. render subtracts the filter's output from the noise, so
// the click keeps the part above roughly this frequency.
constexpr float kClickHz = 1500.0f;
// Time constants of the click (2.5 ms) and the chiff (35 ms).
constexpr float kClickSeconds = 0.0025f;
constexpr float kChiffSeconds = 0.035f;
// The partial mix and the transients share this output scale.
constexpr float kOutputScale = 0.2f;

}  // namespace

// The tuning argument is unused; each note's pitch arrives already as NoteOn::freq.
BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  return common::build_with_envelope<Organ>(desc(), spec, false, seed);
}

Organ::Organ(params::Resolved resolved, common::EnvSettings env_settings)
    : params(std::move(resolved)), env(env_settings) {}

// Only the two filters and the envelope depend on the sample rate. Every other field is
// overwritten by start.
Voice Organ::make_voice(float sample_rate) const {
  Voice v;
  v.chiff_filter = tonvel_dsp::filter::Svf(sample_rate);
  v.click_filter = tonvel_dsp::filter::OnePole(kClickHz, sample_rate);
  v.env = tonvel_dsp::env::Adsr(sample_rate);
  return v;
}

// Every note restarts phase at zero, so all nine partials begin in phase. Each transient starts at
// its parameter level and decays per sample from there.
void Organ::start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  const auto& val = params.values;
  const float f0 = note.freq;
  v.phase = 0.0f;
  v.freq = f0;
  v.bend = 1.0f;
  // Maps unit velocity u to 0.4 + 0.6·u: u = 0 gives 0.4 and u = 1 gives 1.0, so even the softest
  // note stays audible.
  v.velocity_gain = common::unit_velocity(note.velocity) * 0.6f + 0.4f;
  // Seeding the noise per note makes the click and chiff noise repeat for the same seed.
  v.noise.seed(note_seed);
  v.click = val[index(P::Click)];
  v.click_decay = common::time_constant_factor(kClickSeconds, rate);
  // Clearing the filter states keeps the previous note's click and chiff ringing out of this one.
  v.click_filter.state = 0.0f;
  v.percussion = val[index(P::Percussion)];
  v.percussion_decay = common::decay_factor(val[index(P::PercussionDecay)], rate);
  v.chiff = val[index(P::Chiff)];
  v.chiff_decay = common::time_constant_factor(kChiffSeconds, rate);
  // The chiff band-pass centre is 3·f0, capped at 0.4·rate. For example, f0 = 440 gives 1320 Hz;
  // at 48 kHz the cap of 19200 Hz takes over only above f0 = 6400 Hz.
  v.chiff_filter.ic1eq = 0.0f;
  v.chiff_filter.ic2eq = 0.0f;
  // Q 3 around the third harmonic: the pipe's speech.
  v.chiff_filter.set(std::min(3.0f * f0, 0.4f * rate), 1.0f / 3.0f);
  v.vibrato.start(val[index(P::VibratoRate)], val[index(P::VibratoDelay)], rate);
  // The envelope restarts from the instrument-wide envelope settings.
  common::start_envelope(v.env, env);
}

// Returns false once the envelope is idle.
bool Organ::render(Voice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  // f includes pitch bend, so muting below is decided against the bent frequency.
  const float f = v.freq * v.bend;
  // Muting is decided once per block, so vibrato never moves a partial
  // across the limit inside a block.
  const float h = kPartialLimit * rate / std::max(f, 1.0f);
  // h is the highest partial ratio still below 0.45·rate. At 48 kHz and f = 4000 Hz, h = 5.4:
  // ratios 6 and 8 are muted, while ratio 5 and below keep their levels.
  std::array<float, kDrawbarCount> level{};
  // total counts muted drawbars too, so the gain does not jump when a partial crosses the limit.
  float total = 0.0f;
  for (size_t k = 0; k < kDrawbarCount; ++k) {
    const float value = val[index(P::DrawbarF16) + k];
    total += value;
    level[k] = h > kDrawbars[k].ratio ? value : 0.0f;
  }
  // Divides by 1 + 0.35·(total − 1) when total exceeds 1. For a registration of three full
  // drawbars, total = 3, the divisor is 1.7 and gain = velocity_gain·0.2/1.7. A total of 1 or less
  // leaves the gain unreduced.
  const float gain =
      v.velocity_gain * kOutputScale / (1.0f + 0.35f * std::max(total - 1.0f, 0.0f));
  const float harmonic = params.choices[index(P::PercussionHarmonic)] == 0 ? 2.0f : 3.0f;
  // The percussion obeys the same limit as the drawbars: it is silent when its harmonic reaches h.
  const bool percussion_sounds = harmonic < h;
  // With depth 0 the vibrato is not stepped at all, so its state, including any delay count, does
  // not advance.
  const float depth = val[index(P::VibratoDepth)];
  for (size_t i = 0; i < left.size(); ++i) {
    const float m = depth > 0.0f ? v.vibrato.step(depth) : 1.0f;
    // Phase counts turns of f and wraps at 2, not 1. At phase 2, ratio 0.5 has turned once and
    // ratio 1.5 three times, so every partial is at a whole cycle when the wrap happens. A wrap at
    // 1 would cut the 16' and 5 1/3' partials mid-cycle.
    v.phase = v.phase + f * m / rate;
    if (v.phase >= 2.0f) v.phase -= 2.0f;
    float x = 0.0f;
    for (size_t k = 0; k < kDrawbarCount; ++k) {
      if (level[k] > 0.0f) x += level[k] * common::sin_turns(kDrawbars[k].ratio * v.phase);
    }
    // The percussion level stops decaying once it falls to the floor. While the harmonic is muted
    // it does not decay at all.
    if (percussion_sounds && v.percussion > kTransientFloor) {
      x += 1.5f * v.percussion * common::sin_turns(harmonic * v.phase);
      v.percussion = v.percussion * v.percussion_decay;
    }
    // The partial gain is applied before the transients; the click and chiff carry their own
    // scaling.
    x = x * gain;
    if (v.click > kTransientFloor) {
      const float w = v.noise.bipolar();
      const float s = v.click_filter.tick(w);
      // Noise minus its low-pass leaves the part above kClickHz. The factors 0.25 and 4 cancel, so
      // the click's level is click·velocity_gain·kOutputScale.
      x += (w - s) * v.click * 0.25f * v.velocity_gain * kOutputScale * 4.0f;
      v.click = v.click * v.click_decay;
    }
    if (v.chiff > kTransientFloor) {
      // A second noise draw. While both click and chiff sound, they take alternate values from the
      // same stream.
      const float w = v.noise.bipolar();
      // The chiff carries no velocity gain.
      x += v.chiff * v.chiff_filter.tick(w).band * 0.35f * kOutputScale * 4.0f;
      v.chiff = v.chiff * v.chiff_decay;
    }
    // The envelope shapes the partials and the transients alike.
    const float out = x * v.env.next();
    left[i] = out;
    right[i] = out;
  }
  return !v.env.idle();
}

// The pedal is ignored. The depth is scaled by 0.45, so at full depth each channel's gain swings
// between 0.55 and 1.45, with left and right in opposition.
void Organ::post(std::span<float> left, std::span<float> right, bool /*pedal*/) {
  const float d = params.values[index(P::TremoloDepth)] * 0.45f;
  // The test also returns on a NaN depth. The tremolo phase is held while the depth is 0.
  if (!(d > 0.0f)) return;
  // One turn per tremolo period; at 6.6 Hz and 48 kHz that is 6.6/48000 of a turn per sample.
  const float increment = params.values[index(P::TremoloRate)] / rate;
  for (size_t i = 0; i < left.size(); ++i) {
    tremolo_phase += increment;
    if (tremolo_phase >= 1.0f) tremolo_phase -= 1.0f;
    const float y = d * common::sin_turns(tremolo_phase);
    left[i] *= 1.0f + y;
    right[i] *= 1.0f - y;
  }
}

}  // namespace tonvel_instruments::engines::organ
