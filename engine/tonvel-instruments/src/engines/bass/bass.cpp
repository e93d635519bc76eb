/*
 * Builds and renders the bass instrument, whose type is fixed at build. The electric type plucks a
 * looped string with a low-passed pluck shape and subtracts a delayed copy of the string's output
 * as a pickup comb; the result is DC-blocked, tone-filtered and soft-clipped. The synth type mixes
 * saw and square oscillators through two state-variable low-passes whose cutoff follows a decaying
 * envelope, adds a sine an octave down, then soft-clips. make_voice sizes a voice's lines for the
 * sample rate, and start clears the state of the selected type before any render. render and
 * render_voices report per voice whether its amplifier envelope is still running; render_voices
 * packs electric voices side by side into electric_lanes.
 */
#include "engines/bass.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/lanes.hpp"
#include "engines/common/decay.hpp"
#include "engines/common/one_pole_coefficient.hpp"
#include "engines/common/pluck_shape.hpp"
#include "engines/common/selected_choice.hpp"
#include "engines/common/sin_turns.hpp"
#include "engines/common/start_envelope.hpp"
#include "engines/common/velocity.hpp"
#include "engines/common/voice_start.hpp"
#include "params/resolve.hpp"

namespace tonvel_instruments::engines::bass {

using P = Param;
using tonvel_dsp::params::index;

using tonvel_dsp::core::bounds;
using tonvel_dsp::core::clamp;

namespace {

// Frames of the electric bass worked out per pass.
constexpr size_t kChunk = 64;

using tonvel_dsp::core::flush_lanes;
using tonvel_dsp::core::kLaneCount;
using tonvel_dsp::core::Lanes;
using tonvel_dsp::core::load_lanes;
using tonvel_dsp::core::store_lanes;

// The amplifier of a chunk: the soft clip in lanes, into both outputs.
[[gnu::always_inline]] inline void amplify(const AmpGains& gains, const float* tone,
                                           const float* level, size_t len, float* left,
                                           float* right) {
  // Whole lane groups are stored into this kChunk-long buffer even past len, so a group that
  // overruns a short last chunk stays in bounds; only len values reach the outputs, which
  // therefore carry the same signal.
  float out[kChunk];
  for (size_t i = 0; i < len; i += kLaneCount) {
    const Lanes a = common::tanh_pade_lanes(0.5f * gains.pre * load_lanes(&tone[i]));
    // The clipped value is scaled by the post-gain, a fixed 0.6 and the amplifier envelope level
    // of the same frame.
    store_lanes(&out[i], a * gains.post * 0.6f * load_lanes(&level[i]));
  }
  std::copy_n(out, len, left);
  std::copy_n(out, len, right);
}

}  // namespace

// The cutoff is exponential in tone: 250 Hz at 0, about 1230 Hz at 0.5 (250 · 2^2.3) and about
// 6060 Hz at 1 (250 · 2^4.6). It is kept between 0.1 Hz and 0.49 of the rate.
float tone_cutoff(float tone, float rate) {
  return clamp(250.0f * std::exp2(4.6f * tone), 0.1f, 0.49f * rate);
}

// A resolution error is passed back as is. The type is synth only when the selected choice is
// exactly "synth"; anything else plays the electric path.
BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  const auto d = desc();
  auto resolved = params::resolve(d, spec);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  const auto env = common::EnvSettings::read<P>(*resolved, true);
  const bool synth = common::selected_choice(d, *resolved, P::Type) == "synth";
  return boxed(Bass(std::move(*resolved), env, synth), seed);
}

Bass::Bass(params::Resolved resolved, common::EnvSettings env_settings, bool synth_type)
    : params(std::move(resolved)), env(env_settings), synth(synth_type) {}

// One line length serves every note: floor(rate / 18) samples, 2666 at 48 kHz, which is one period
// of an 18 Hz note. The string gets 8 samples more than the pickup, room for the taps
// electric_lanes reads at delays k - 1 to k + 2. The 2000 Hz filter settings are replaced before
// use: excitation_lp's coefficient in start and tone_lp's in each render.
Voice Bass::make_voice(float sample_rate) const {
  const float line = std::floor(sample_rate / 18.0f);
  const auto line_samples = tonvel_base::saturating_cast<size_t>(line);
  Voice v{
      .string = common::StringLoop(line_samples + 8, sample_rate),
      .pickup = tonvel_dsp::core::DelayLine(line_samples),
      .excitation_lp = tonvel_dsp::filter::OnePole(2000.0f, sample_rate),
      .tone_lp = tonvel_dsp::filter::OnePole(2000.0f, sample_rate),
      .filter1 = tonvel_dsp::filter::Svf(sample_rate),
      .filter2 = tonvel_dsp::filter::Svf(sample_rate),
      .saw = tonvel_dsp::osc::Oscillator{},
      .square = tonvel_dsp::osc::Oscillator{},
      .amp = tonvel_dsp::env::Adsr(sample_rate),
      .dc = common::DcBlocker(12.0f, sample_rate),
  };
  for (auto* osc : {&v.saw, &v.square}) {
    osc->sample_rate = sample_rate;
    osc->pulse_width = 0.5f;
  }
  v.saw.shape = tonvel_dsp::osc::Oscillator::kSaw;
  v.square.shape = tonvel_dsp::osc::Oscillator::kSquare;
  return v;
}

// Clears only the state the selected type uses, then starts the amplifier envelope. The
// coefficients here use the instrument's rate, which must already be set.
void Bass::start(Voice& v, const instrument::NoteOn& note, uint64_t /*note_seed*/) const {
  const auto& val = params.values;
  const float vel = common::unit_velocity(note.velocity);
  const float f = note.freq;
  v.velocity = vel;
  v.note_freq = f;
  v.bend = 1.0f;
  v.dc.clear();
  if (synth) {
    v.saw.phase = 0.0f;
    v.square.phase = 0.0f;
    v.sub_phase = 0.0f;
    // The filter envelope starts at full depth and render_synth multiplies it by filter_multiplier
    // every sample.
    v.filter_level = 1.0f;
    for (auto* svf : {&v.filter1, &v.filter2}) {
      svf->ic1eq = 0.0f;
      svf->ic2eq = 0.0f;
    }
    v.filter_multiplier = common::decay_factor(val[index(P::FilterDecay)], rate);
  } else {
    v.string.clear();
    v.pickup.clear();
    v.excitation_lp.state = 0.0f;
    v.tone_lp.state = 0.0f;
    // The decay falls with the square root of frequency and inversely with damping. At the default
    // damping 0.02, 110 Hz gives 1 · 3 = 3 s and 440 Hz gives 0.5 · 3 = 1.5 s; notes under 20 Hz
    // count as 20. The damping row's range starts at 0.002, so the divisor stays positive.
    const float t = std::sqrt(110.0f / std::fmax(f, 20.0f)) * (0.06f / val[index(P::Damping)]);
    v.decay_time = t;
    // Loop loss from tone: 0.32 at tone 0, 0.22 at 0.5 and 0.12 at 1, so a brighter tone also
    // loses less per pass.
    v.string.loss = clamp((1.0f - val[index(P::Tone)]) * 0.2f + 0.12f, bounds(0.0f, 0.5f));
    v.string.dispersion.a = -0.12f;
    v.string.t60 = std::max(t, 0.005f);
    // retune must come before the next line, which reads the frequency the string settled on; the
    // pluck then lasts one period, about 436.4 samples for 110 Hz at 48 kHz.
    v.string.retune(f);
    v.excitation_length = rate / v.string.freq;
    v.position = val[index(P::ExcitationPosition)];
    // Velocity scales hardness from 0.6 to 1 times the parameter: the default 0.4 stays 0.4 at
    // full velocity and becomes 0.24 at velocity 0.
    const float h = clamp(val[index(P::ExcitationHardness)] * (0.4f * vel + 0.6f), bounds(0.0f, 1.0f));
    v.hardness = h;
    // The pluck low-pass rises with hardness squared. At 110 Hz, h 0.4 gives 110 · 12 = 1320 Hz
    // and h 0.9 gives 110 · 44.5 ≈ 4895 Hz, never above 0.45 of the rate.
    const float c = clamp(std::min(f * (50.0f * h * h + 4.0f), 0.45f * rate), 0.1f, 0.49f * rate);
    v.excitation_lp.coefficient = common::one_pole_coefficient(c, rate);
    v.excitation_gain = std::pow(vel, 1.2f);
    v.counter = 0;
  }
  common::start_envelope(v.amp, env);
}

bool Bass::render(Voice& v, std::span<float> left, std::span<float> right) const {
  if (synth) {
    render_synth(v, left, right);
  } else {
    render_electric(v, left, right);
  }
  return !v.amp.idle();
}

void Bass::render_electric(Voice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  const AmpGains gains = AmpGains::of(val[index(P::Drive)]);
  const float cutoff = tone_cutoff(val[index(P::Tone)], rate);
  v.tone_lp.coefficient = common::one_pole_coefficient(cutoff, rate);
  // The pickup's distance from the bridge in samples of the comb.
  const float pickup_delay = std::max(v.excitation_length * val[index(P::PickupPosition)] / v.bend, 1.0f);
  const float e_len = v.excitation_length;
  const float p = v.position;
  const float h = v.hardness;
  const float excitation_gain = v.excitation_gain;
  // Nothing in here retunes the string.
  common::StringLoop::Run string = v.string.run();
  // The small states in locals: the line writes would otherwise make the
  // compiler reload them every sample.
  uint32_t counter = v.counter;
  auto excitation_lp = v.excitation_lp;
  auto dc = v.dc;
  auto tone_lp = v.tone_lp;
  auto amp = v.amp;
  const size_t n = std::min(left.size(), right.size());
  // Per chunk: the string, comb and filters one frame at a time, then the
  // amplifier in lanes.
  for (size_t start = 0; start < n; start += kChunk) {
    const size_t len = std::min(kChunk, n - start);
    // These arrays are zeroed so amplify's whole-lane reads past len in a short last chunk see
    // silence.
    float tone[kChunk] = {};
    float level[kChunk] = {};
    for (size_t i = 0; i < len; ++i) {
      float e = 0.0f;
      // The pluck plays while counter < e_len, with g running from 0 toward 1 over one period. The
      // counter stops advancing once it passes e_len, so it cannot wrap.
      if (static_cast<float>(counter) < e_len) {
        const float g = static_cast<float>(counter) / e_len;
        const float e0 = common::pluck_shape(g, p, h);
        counter += 1;
        e = excitation_gain * excitation_lp.tick(e0);
      }
      const float y = v.string.tick(e, string);
      // The comb subtracts the string output from pickup_delay samples ago, read before this
      // sample is written. That notches multiples of rate / pickup_delay: 436.4 · 0.18 ≈ 78.6
      // samples puts them about 611 Hz apart.
      const float c = y - v.pickup.read_linear(pickup_delay);
      v.pickup.write(y);
      tone[i] = tone_lp.tick(dc.tick(c));
      level[i] = amp.next();
    }
    amplify(gains, tone, level, len, left.data() + start, right.data() + start);
  }
  // The run and the local copies go back into the voice; if any were skipped, that stage would
  // restart on the next render.
  v.string.keep(string);
  v.counter = counter;
  v.excitation_lp = excitation_lp;
  v.dc = dc;
  v.tone_lp = tone_lp;
  v.amp = amp;
}

namespace {

// The electric voices of G notes side by side, voice j in lane j: the
// excitation and amplifier envelope of each voice first, then the strings,
// pickups and filters, whose recursions each wait only on themselves, a
// frame of every voice at a time: the line reads and writes one voice at a
// time, the arithmetic in lanes with one voice's operations each, in its
// order. The processor overlaps the voices instead of waiting on each.
template <size_t G>
void electric_lanes(const Bass& bass, Voice* const* voices, float* const* lefts,
                    float* const* rights, size_t frames) {
  static_assert(G >= 2 && G <= kLaneCount);
  const auto& val = bass.params.values;
  const float rate = bass.rate;
  const AmpGains gains = AmpGains::of(val[index(P::Drive)]);
  // The tone coefficient is shared by every voice and derived as render_electric derives it.
  const float coefficient = common::one_pole_coefficient(tone_cutoff(val[index(P::Tone)], rate), rate);
  common::StringLoop::Run runs[G];
  float pickup_delay[G];
  Lanes loss{}, keep{}, gain{}, last{}, a{}, ap_x1{}, ap_y1{};
  Lanes dc_r{}, dc_x{}, dc_y{}, tone_c{}, tone_s{};
  Lanes h0{}, h1{}, h2{}, h3{};
  // The lines in locals: the lanes' stores would otherwise make the
  // compiler reload their pointers and write positions every frame.
  float* string_line[G];
  uint32_t string_mask[G];
  uint32_t string_at[G];
  float* pickup_line[G];
  uint32_t pickup_mask[G];
  uint32_t pickup_at[G];
  for (size_t j = 0; j < G; ++j) {
    Voice& v = *voices[j];
    v.tone_lp.coefficient = coefficient;
    pickup_delay[j] =
        std::max(v.excitation_length * val[index(P::PickupPosition)] / v.bend, 1.0f);
    runs[j] = v.string.run();
    loss[j] = runs[j].loss;
    keep[j] = 1.0f - runs[j].loss;
    gain[j] = runs[j].gain;
    last[j] = runs[j].last;
    a[j] = runs[j].dispersion.a;
    ap_x1[j] = runs[j].dispersion.x1;
    ap_y1[j] = runs[j].dispersion.y1;
    dc_r[j] = v.dc.r;
    dc_x[j] = v.dc.x_prev;
    dc_y[j] = v.dc.y_prev;
    tone_c[j] = v.tone_lp.coefficient;
    tone_s[j] = v.tone_lp.state;
    h0[j] = runs[j].h.h0;
    h1[j] = runs[j].h.h1;
    h2[j] = runs[j].h.h2;
    h3[j] = runs[j].h.h3;
    string_line[j] = v.string.line.buffer.data();
    string_mask[j] = v.string.line.mask;
    string_at[j] = v.string.line.write_index;
    pickup_line[j] = v.pickup.buffer.data();
    pickup_mask[j] = v.pickup.mask;
    pickup_at[j] = v.pickup.write_index;
  }
  // Lanes whose string has no dispersion all-pass skip it.
  const auto dispersive = a != Lanes{};
  for (size_t start = 0; start < frames; start += kChunk) {
    const size_t len = std::min(kChunk, frames - start);
    float excitation[G][kChunk];
    float level[G][kChunk];
    // Pass one computes each voice's pluck and envelope for the whole chunk, since neither depends
    // on the string; they run in the same order as in render_electric.
    for (size_t j = 0; j < G; ++j) {
      Voice& v = *voices[j];
      const float e_len = v.excitation_length;
      uint32_t counter = v.counter;
      auto excitation_lp = v.excitation_lp;
      auto amp = v.amp;
      for (size_t i = 0; i < len; ++i) {
        float e = 0.0f;
        if (static_cast<float>(counter) < e_len) {
          const float g = static_cast<float>(counter) / e_len;
          const float e0 = common::pluck_shape(g, v.position, v.hardness);
          counter += 1;
          e = v.excitation_gain * excitation_lp.tick(e0);
        }
        excitation[j][i] = e;
        level[j][i] = amp.next();
      }
      v.counter = counter;
      v.excitation_lp = excitation_lp;
      v.amp = amp;
    }
    float tone[G][kChunk] = {};
    for (size_t i = 0; i < len; ++i) {
      // Lanes filled in registers: a vector load of scalar stores would
      // wait for them to reach the cache.
      Lanes r0{}, r1{}, r2{}, r3{}, x{};
      for (size_t j = 0; j < G; ++j) {
        // DelayLine::read of delays k - 1 to k + 2.
        const float* line = string_line[j];
        // Unsigned subtraction wraps modulo 2^32 and the mask folds each of the four positions
        // back into the line, even when the write index is below k.
        const uint32_t at = string_at[j] - runs[j].k;
        const uint32_t mask = string_mask[j];
        r0[j] = line[(at + 1) & mask];
        r1[j] = line[at & mask];
        r2[j] = line[(at - 1) & mask];
        r3[j] = line[(at - 2) & mask];
        x[j] = excitation[j][i];
      }
      const Lanes y = h0 * r0 + h1 * r1 + h2 * r2 + h3 * r3;
      // One-pole loss: loss 0.22 gives 0.78 · y + 0.22 · last.
      Lanes z = keep * y + loss * last;
      last = y;
      // First-order all-pass with coefficient a. Lanes without dispersion keep their all-pass
      // state and pass z through unchanged.
      const Lanes ap = ap_x1 + a * (z - ap_y1);
      ap_x1 = dispersive ? z : ap_x1;
      ap_y1 = dispersive ? flush_lanes(ap) : ap_y1;
      z = dispersive ? ap : z;
      const Lanes into = flush_lanes(x + gain * z);
      Lanes comb{};
      for (size_t j = 0; j < G; ++j) {
        string_line[j][string_at[j]] = into[j];
        string_at[j] = (string_at[j] + 1) & string_mask[j];
        comb[j] = y[j] - tonvel_dsp::core::read_linear_strided(pickup_line[j], 1, pickup_mask[j],
                                                               pickup_at[j], pickup_delay[j]);
        pickup_line[j][pickup_at[j]] = y[j];
        pickup_at[j] = (pickup_at[j] + 1) & pickup_mask[j];
      }
      const Lanes d = comb - dc_x + dc_r * dc_y;
      dc_x = comb;
      dc_y = flush_lanes(d);
      tone_s = flush_lanes(tone_s + tone_c * (d - tone_s));
      for (size_t j = 0; j < G; ++j) tone[j][i] = tone_s[j];
    }
    for (size_t j = 0; j < G; ++j) {
      amplify(gains, tone[j], level[j], len, lefts[j] + start, rights[j] + start);
    }
  }
  // The lane states go back into each voice and its string. The pluck counter, pluck filter and
  // envelope were already stored in pass one.
  for (size_t j = 0; j < G; ++j) {
    Voice& v = *voices[j];
    runs[j].last = last[j];
    runs[j].dispersion.x1 = ap_x1[j];
    runs[j].dispersion.y1 = ap_y1[j];
    v.string.keep(runs[j]);
    v.string.line.write_index = string_at[j];
    v.pickup.write_index = pickup_at[j];
    v.dc.x_prev = dc_x[j];
    v.dc.y_prev = dc_y[j];
    v.tone_lp.state = tone_s[j];
  }
}

}  // namespace

// Synth voices render one at a time. Electric voices go in groups of up to kLaneCount, so seven
// voices on four lanes render as four and then three. A group of one takes render_electric, groups
// of two and three use the matching template, and the default renders four. lefts[k] and rights[k]
// must each hold frames samples.
void Bass::render_voices(std::span<Voice* const> voices, std::span<float* const> lefts,
                         std::span<float* const> rights, size_t frames,
                         std::span<bool> ok) const {
  size_t k = 0;
  while (k < voices.size()) {
    const size_t count = synth ? 1 : std::min(kLaneCount, voices.size() - k);
    Voice* const* group = voices.data() + k;
    switch (count) {
      case 1: {
        const std::span<float> left(lefts[k], frames);
        const std::span<float> right(rights[k], frames);
        if (synth) {
          render_synth(*group[0], left, right);
        } else {
          render_electric(*group[0], left, right);
        }
        break;
      }
      case 2: electric_lanes<2>(*this, group, lefts.data() + k, rights.data() + k, frames); break;
      case 3: electric_lanes<3>(*this, group, lefts.data() + k, rights.data() + k, frames); break;
      default: electric_lanes<4>(*this, group, lefts.data() + k, rights.data() + k, frames); break;
    }
    for (size_t j = 0; j < count; ++j) ok[k + j] = !group[j]->amp.idle();
    k += count;
  }
}

void Bass::render_synth(Voice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  const float drive = val[index(P::Drive)];
  const auto [pre, post] = AmpGains::of(drive);
  const float f = v.note_freq * v.bend;
  v.saw.set_freq(f);
  v.square.set_freq(f);
  // The sub sine steps at half the note frequency, one octave down: a 55 Hz note at 48 kHz steps
  // 27.5 / 48000 ≈ 0.00057 turns per sample.
  const float sub_increment = 0.5f * f / rate;
  const float c0 = synth_base_cutoff(val[index(P::Tone)]);
  const float depth = val[index(P::FilterEnvelope)] * (0.5f * v.velocity + 0.5f);
  const float res = val[index(P::FilterResonance)];
  // The first stage's second Svf::set argument falls as resonance rises: about 1.67 at resonance
  // 0, 0.71 at 0.3 and 0.14 at 0.85. The second stage keeps 1 / 0.6.
  const float k1 = 1.0f / std::max(9.0f * res * res + 0.6f, 0.3f);
  constexpr float k2 = 1.6666666f;  // 1 / 0.6
  const float shape = val[index(P::Shape)];
  const float sub = val[index(P::Sub)];
  const float loudness = 0.7f * v.velocity + 0.3f;
  const size_t n = std::min(left.size(), right.size());
  for (size_t i = 0; i < n; ++i) {
    // The cutoff is recomputed every kFilterRefresh samples, counted from this call's start, as c0
    // · 2^(depth · filter_level). At a note's start with depth 2.5 that is about 5.66 · c0,
    // falling toward c0 as the envelope decays; it is held between 30 Hz and 0.45 of the rate.
    if (i % kFilterRefresh == 0) {
      const float cutoff = clamp(c0 * std::exp2(depth * v.filter_level), 30.0f, 0.45f * rate);
      v.filter1.set(cutoff, k1);
      v.filter2.set(cutoff, k2);
    }
    v.filter_level = v.filter_level * v.filter_multiplier;
    v.sub_phase += sub_increment;
    if (v.sub_phase >= 1.0f) v.sub_phase -= 1.0f;
    float x = (1.0f - shape) * v.saw.tick_pm() + shape * 0.8f * v.square.tick_pm();
    x = v.filter1.tick(x).low;
    x = v.filter2.tick(x).low;
    // The sub sine joins after both filters, so it is never filtered.
    x = x + sub * common::sin_turns(v.sub_phase);
    const float a = common::tanh_pade(pre * x);
    const float out = a * post * 0.45f * loudness * v.amp.next();
    left[i] = out;
    right[i] = out;
  }
}

// The electric string is also damped to the shorter of the release time and its own decay_time, so
// it stops no later than the envelope.
void Bass::release(Voice& v) const {
  v.amp.release();
  if (synth) return;
  // The string itself is damped: it dies within the release time.
  v.string.damp(std::min(env.release, v.decay_time));
}

// render_synth reads the ratio at its next call. The electric string is retuned at once, and
// render's pickup delay follows the bend.
void Bass::bend(Voice& v, float ratio) const {
  v.bend = ratio;
  if (!synth) v.string.retune(ratio * v.note_freq);
}

}  // namespace tonvel_instruments::engines::bass
