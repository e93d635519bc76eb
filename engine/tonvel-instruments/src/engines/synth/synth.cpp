/*
 * Builds the subtractive synth and readies each voice for a note. make_voice gives every part the
 * sample rate, and start resets a voice for a new note: it sets up unison copies with detune
 * ratios, stereo gains and phases drawn from the note's noise generator, sets the glide start,
 * triggers both envelopes and clears the memoised exp2 and tan calls. block_of gathers the
 * parameter-derived values of a control block, and copy_increments turns a frequency into phase
 * increments for each copy. start also writes last_freq, which the next note's glide starts from.
 * render runs the voice as a one-voice group through render_voices.
 */
#include "engines/synth.hpp"

#include <algorithm>
#include <cmath>

#include "engines/synth/choices.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "tonvel_dsp/osc/oscillator_lanes.hpp"
#include "engines/common/build_with_envelope.hpp"
#include "engines/common/sin_turns.hpp"
#include "engines/common/start_envelope.hpp"
#include "engines/common/velocity.hpp"
#include "params/resolve.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_instruments::engines::synth {

using P = Param;
using tonvel_dsp::params::index;

using tonvel_dsp::core::bounds;
using tonvel_dsp::core::clamp;

namespace {

using tonvel_base::f32::kPi;
using tonvel_dsp::core::all_lanes;
using tonvel_dsp::core::kLaneCount;
using tonvel_dsp::core::Lanes;
// With it, a centred copy (angle π/4) gets cos(π/4)·√2 = 1 in each channel.
constexpr float kSqrt2 = 1.4142135f;

}  // namespace

BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  // The tuning argument goes unused; start takes each note's frequency from its NoteOn.
  return common::build_with_envelope<Synth>(desc(), spec, false, seed);
}

Synth::Synth(params::Resolved resolved, common::EnvSettings env_settings)
    : params(std::move(resolved)),
      env(env_settings) {}

Voice Synth::make_voice(float sample_rate) const {
  Voice v;
  // Every copy gets the rate, even those past the current unison count, so a later note with more
  // copies finds them ready.
  for (Copy& c : v.copies) {
    c.osc1.sample_rate = sample_rate;
    c.osc2.sample_rate = sample_rate;
  }
  v.filter_left = tonvel_dsp::filter::Svf(sample_rate);
  v.filter_right = tonvel_dsp::filter::Svf(sample_rate);
  v.amp = tonvel_dsp::env::Adsr(sample_rate);
  v.filter_env = tonvel_dsp::env::Adsr(sample_rate);
  v.lfo.set_sample_rate(sample_rate);
  return v;
}

namespace {

// Unison copies in use: the parameter rounded half away from zero, 1 to 7.
size_t unison_count(float value) {
  // Example: 2.5 rounds to 3, and 0.4 rounds to 0 and is clamped up to 1.
  const float n = clamp(std::round(value), 1.0f, static_cast<float>(kMaxUnison));
  return tonvel_base::saturating_cast<size_t>(n);
}

// The shape of a choice parameter's selected alternative; a position past
// the table selects the last.
template <typename E, size_t N>
E shape_at(const tonvel_dsp::params::ChoiceRow<E> (&rows)[N], const params::Resolved& p,
           Param id) {
  // Example: a stored choice of 9 in a four-row table selects row 3.
  return rows[std::min<size_t>(p.choice(id), N - 1)].value;
}

}  // namespace

void Synth::start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) {
  const auto& val = params.values;
  const size_t n = unison_count(val[index(P::Unison)]);
  v.unison = n;
  v.noise.seed(note_seed);
  // The state is taken before any phase is drawn, so the LFO seed below depends only on the note
  // seed and not on the unison count.
  const uint32_t s0 = v.noise.state;
  const uint8_t shape1 = shape_at(kWaves, params, P::Osc1Wave);
  const uint8_t shape2 = shape_at(kWaves, params, P::Osc2Wave);
  const float detune = val[index(P::UnisonDetune)];
  const float spread = val[index(P::UnisonSpread)];
  for (size_t k = 0; k < n; ++k) {
    Copy& c = v.copies[k];
    // Copies spread evenly over [-1, 1]: n = 3 gives -1, 0 and 1, and a lone copy sits at 0.
    const float kk = n == 1 ? 0.0f
                            : 2.0f * static_cast<float>(k) / static_cast<float>(n - 1) - 1.0f;
    // The outermost copies sit detune/2 semitones off: with a detune of 0.2 they get
    // exp2(±0.1/12).
    c.ratio = std::exp2(detune / 2.0f * kk / 12.0f);
    // Maps [-1, 1] onto [0, π/2]. At kk = 0 both gains are 1, and with spread 1 and kk = 1 the
    // angle is π/2, giving left 0 and right √2.
    const float angle = (clamp(spread * kk, bounds(-1.0f, 1.0f)) + 1.0f) * kPi / 4.0f;
    c.gain_left = std::cos(angle) * kSqrt2;
    c.gain_right = std::sin(angle) * kSqrt2;
    c.osc1.shape = shape1;
    c.osc2.shape = shape2;
    // A lone copy starts osc1 at phase 0 and draws no value for it. Changing the draw order would
    // change the phases each seed gives.
    c.osc1.phase = n > 1 ? v.noise.unit() : 0.0f;
    c.osc2.phase = v.noise.unit();
  }
  v.sub_phase = 0.0f;
  // Clearing the integrators keeps the previous note's filter state from ringing into this one.
  for (auto* f : {&v.filter_left, &v.filter_right}) {
    f->ic1eq = 0.0f;
    f->ic2eq = 0.0f;
  }
  v.target_freq = note.freq;
  v.note = note.pitch;
  const float glide = val[index(P::Glide)];
  if (glide > 0.0f) {
    // The first note, with last_freq still 0, starts at its own pitch. A longer glide brings the
    // coefficient nearer 1: at 48 kHz with glide 1, exp(-16/14400) ≈ 0.99889.
    v.current_freq = last_freq > 0.0f ? last_freq : v.target_freq;
    v.glide_coef = std::exp(-16.0f / (rate * glide * 0.3f));
  } else {
    v.current_freq = v.target_freq;
    v.glide_coef = 0.0f;
  }
  // It is updated on every note, with glide on or off, so a glide always starts from the latest
  // note.
  last_freq = v.target_freq;
  v.bend = 1.0f;
  float vel = common::unit_velocity(note.velocity);
  // An accent raises velocity by 15 %, capped at 1: 0.5 becomes 0.575 and 0.9 becomes 1.
  if (note.articulation == tonvel_ir::music::Articulation::Accent) vel = std::min(1.15f * vel, 1.0f);
  v.velocity = vel;
  v.lfo.set_phase(0.0f);
  v.lfo.seed(tonvel_dsp::core::Lfo::xorshift32(s0));
  v.lfo.set_shape(shape_at(kLfoShapes, params, P::LfoShape));
  v.filter_env.set(val[index(P::FilterAttack)], val[index(P::FilterDecay)], val[index(P::FilterSustain)],
                   val[index(P::FilterRelease)]);
  v.filter_env.trigger();
  common::start_envelope(v.amp, env);
  v.counter = 0;
  // Each memo is reset to argument 0 with the result its function gives there: exp2(0) = 1 here
  // and tan(0) = 0 below.
  for (LastCall* c : {&v.pitch_exp2, &v.cutoff_exp2, &v.osc2_exp2, &v.tracking_exp2}) {
    *c = {0, std::exp2(0.0f)};
  }
  v.filter_tan = {0, std::tan(0.0f)};
}


void Synth::copy_increments(Voice& v, const Block& b, float freq) const {
  // Four copies at a time: their divisions cost more than the rest of the
  // tick. Lanes past the copies divide 0 by 1 and are dropped.
  for (size_t first = 0; first < b.n; first += kLaneCount) {
    // Example with four lanes and seven copies: one pass covers copies 0 to 3, a second covers 4
    // to 6 with count 3.
    const size_t count = std::min(kLaneCount, b.n - first);
    Lanes ratio{}, rate1 = all_lanes(1.0f), rate2 = all_lanes(1.0f);
    for (size_t j = 0; j < count; ++j) {
      const Copy& c = v.copies[first + j];
      ratio[j] = c.ratio;
      rate1[j] = c.osc1.sample_rate;
      rate2[j] = c.osc2.sample_rate;
    }
    const Lanes f1 = freq * ratio;
    // Osc2 also takes the block's detune ratio r2.
    const Lanes f2 = freq * ratio * b.r2;
    const Lanes inc1 = tonvel_dsp::osc::increment_lanes(f1, rate1);
    const Lanes inc2 = tonvel_dsp::osc::increment_lanes(f2, rate2);
    for (size_t j = 0; j < count; ++j) {
      Copy& c = v.copies[first + j];
      c.osc1.increment = inc1[j];
      c.osc2.increment = inc2[j];
    }
  }
}

Synth::Block Synth::block_of(Voice& v) const {
  const auto& val = params.values;
  const float resonance = val[index(P::FilterResonance)];
  const auto exp2 = [](float x) { return std::exp2(x); };
  return Block{
      .n = v.unison,
      .r2 = v.osc2_exp2(val[index(P::Osc2Detune)] / 12.0f, exp2),
      .fc0 = val[index(P::FilterCutoff)] *
             v.tracking_exp2(val[index(P::FilterKeytrack)] * (v.note - 60.0f) / 12.0f +
                                 val[index(P::ModVelocityCutoff)] * (v.velocity - 0.5f),
                             exp2),
      .k = 1.0f / std::max(19.5f * resonance * resonance + 0.5f, 0.3f),
      .lfo_step = static_cast<float>(kControlPeriod) * (std::max(val[index(P::LfoRate)], 0.0f) / rate),
      .tremolo_depth = val[index(P::ModLfoAmp)] / 2.0f,
      .pw0 = val[index(P::PulseWidth)],
      .dpw = val[index(P::ModLfoPulseWidth)],
      .env_pitch = val[index(P::ModEnvPitch)],
      .lfo_pitch = val[index(P::ModLfoPitch)],
      .env_amount = val[index(P::FilterEnvAmount)],
      .lfo_cutoff = val[index(P::ModLfoCutoff)],
  };
}

bool Synth::render(Voice& v, std::span<float> left, std::span<float> right) const {
  Voice* const voices[1] = {&v};
  float* const lefts[1] = {left.data()};
  float* const rights[1] = {right.data()};
  bool ok[1] = {false};
  // Only the shorter span's length is rendered. ok[0] carries whatever render_voices reports for
  // the voice.
  render_voices(voices, lefts, rights, std::min(left.size(), right.size()), ok);
  return ok[0];
}

void Synth::release(Voice& v) const {
  // Both envelopes enter release together, so the filter sweep follows the amplitude's release.
  v.amp.release();
  v.filter_env.release();
}

}  // namespace tonvel_instruments::engines::synth
