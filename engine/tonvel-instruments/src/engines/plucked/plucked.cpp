/*
 * Implements the plucked-string voice and the instrument-wide resonator. build resolves the spec,
 * picks the mode frequencies and the excitation kind, and boxes a Plucked. prepare must run before
 * post so that bank matches the current rate. start clears a voice and derives every per-note
 * value from the parameters. render feeds the analytic excitation into the string loop for its
 * first span of samples, then passes the result through the DC blocker, the envelope and the pan.
 * post runs the mono mix through the bank and adds the result equally to both channels.
 */
#include "engines/plucked.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "tonvel_base/fault.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "engines/common/articulation.hpp"
#include "engines/common/one_pole_coefficient.hpp"
#include "engines/common/pluck_shape.hpp"
#include "engines/common/resonator_bank.hpp"
#include "engines/common/selected_choice.hpp"
#include "engines/common/start_envelope.hpp"
#include "engines/common/velocity.hpp"
#include "engines/common/voice_start.hpp"
#include "params/resolve.hpp"
#include "tonvel_base/fault.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_instruments::engines::plucked {

using P = Param;
using tonvel_dsp::params::index;

using tonvel_dsp::core::bounds;
using tonvel_dsp::core::clamp;

namespace {

using tonvel_base::f32::kPi;

// Guitar-like body modes (Hz) of the `body` resonator.
constexpr float kBodyModes[] = {98.0f, 204.0f, 287.0f, 414.0f, 592.0f};

}  // namespace

// Fails when resolution fails or when `modal` has no frequencies, and keeps only the first
// kMaxModes of a longer list. Tuning is ignored because each note brings its own frequency.
BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  const auto d = desc();
  auto resolved = params::resolve(d, spec);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  std::vector<float> modes;
  const auto resonance = common::selected_choice(d, *resolved, P::Resonance);
  if (resonance == "body") {
    modes.assign(std::begin(kBodyModes), std::end(kBodyModes));
  } else if (resonance == "modal") {
    modes = params::list(spec, "resonance.frequencies");
    if (modes.empty()) {
      return std::unexpected(
          fmt::format("instrument '{}': `resonance modal` needs `frequencies`", spec.name));
    }
    if (modes.size() > kMaxModes) modes.resize(kMaxModes);
  }
  const auto env = common::EnvSettings::read<P>(*resolved, true);
  const bool strike = common::selected_choice(d, *resolved, P::Excitation) == "strike";
  return boxed(Plucked(std::move(*resolved), env, std::move(modes), strike), seed);
}

Plucked::Plucked(params::Resolved resolved, common::EnvSettings env_settings,
                 std::vector<float> modes, bool strike_excitation)
    : params(std::move(resolved)),
      env(env_settings),
      mode_freqs(std::move(modes)),
      strike(strike_excitation) {}

// Rebuilds bank for a new rate. The test is written as !(f < limit), so modes at or above 0.45 of
// the rate, and NaN ones, are skipped. At 8000 Hz the limit is 3600 Hz, so a 4000 Hz mode is
// dropped. The resonance decay is read only here.
void Plucked::prepare(float sample_rate) {
  rate = sample_rate;
  const float decay = params.values[index(P::ResonanceDecay)];
  bank.clear();
  for (const float f : mode_freqs) {
    if (!(f < 0.45f * rate)) continue;
    bank.push_back(common::resonator(f, decay, rate));
  }
}

Voice Plucked::make_voice(float sample_rate) const {
  // One period of 20 Hz plus 8 samples: at 48000 Hz that is 2400 + 8 = 2408 samples, fixed for
  // this voice's rate.
  const float line = std::floor(sample_rate / 20.0f) + 8.0f;
  Voice v{
      .string = common::StringLoop(tonvel_base::saturating_cast<size_t>(line), sample_rate),
      .amp = tonvel_dsp::env::Adsr(sample_rate),
      .excitation_lp = tonvel_dsp::filter::OnePole(8000.0f, sample_rate),
      .dc = common::DcBlocker(15.0f, sample_rate),
  };
  return v;
}

// note_seed is unused because the excitation has no random part.
void Plucked::start(Voice& v, const instrument::NoteOn& note, uint64_t /*note_seed*/) const {
  const auto& val = params.values;
  const float vel = common::unit_velocity(note.velocity);
  v.string.clear();
  v.excitation_lp.state = 0.0f;
  v.dc.clear();

  const float f = note.freq;
  v.note_freq = f;
  // 0.06 / damping seconds at 220 Hz, shorter as 1/sqrt(f) above.
  float t = std::sqrt(220.0f / std::fmax(f, 20.0f)) * (0.06f / val[index(P::Damping)]);
  // A pizzicato note at the default damping rings 0.6 s instead of 5 s at 220 Hz.
  if (note.articulation == tonvel_ir::music::Articulation::Pizzicato) t *= 0.12f;
  v.decay_time = t;

  const float dull = 1.0f - val[index(P::Brightness)];
  // Loss grows with the square of dullness. Brightness 1 gives 0.004, brightness 0 gives 0.454,
  // and the default 0.6 gives 0.16·0.45 + 0.004 = 0.076.
  v.string.loss = std::min(dull * dull * 0.45f + 0.004f, 0.5f);
  // The allpass coefficient is kept in [-0.9, 0]; stiffness 1 gives -0.6.
  v.string.dispersion.a = -clamp(0.6f * val[index(P::Stiffness)], bounds(0.0f, 0.9f));
  // The 5 ms floor keeps t60 positive for extreme damping or pizzicato.
  v.string.t60 = std::max(t, 0.005f);
  v.string.retune(f);

  // Reads string.freq after retune, so this line must stay below it.
  v.excitation_length = rate / v.string.freq;
  v.position = val[index(P::ExcitationPosition)];
  // Velocity scales hardness between half and full; at unit velocity 0 the note gets half the
  // parameter.
  const float h = clamp((0.5f * vel + 0.5f) * val[index(P::ExcitationHardness)], bounds(0.0f, 1.0f));
  v.hardness = h;
  // The cutoff runs from 3 to 63 times the note frequency by hardness, kept below 0.45·rate. For
  // example, 220 Hz at h = 0.5 gives 220·18 = 3960 Hz.
  const float cutoff = clamp(std::min(f * (60.0f * h * h + 3.0f), 0.45f * rate), 0.1f, 0.49f * rate);
  v.excitation_lp.coefficient = common::one_pole_coefficient(cutoff, rate);
  // Full velocity gives 0.3, and velocity 0.5 gives about 0.12.
  float gain = std::pow(vel, 1.3f) * 0.3f;
  if (common::accented(note.articulation)) gain *= 1.15f;
  v.excitation_gain = gain;
  v.counter = 0;

  const auto pan = common::pitch_pan(note.pitch, 60.0f, 36.0f, val[index(P::Width)]);
  v.gain_left = pan.left;
  v.gain_right = pan.right;

  common::start_envelope(v.amp, env);
}

bool Plucked::render(Voice& v, std::span<float> left, std::span<float> right) const {
  const float e_len = v.excitation_length;
  const float p = v.position;
  const float h = v.hardness;
  // Samples of excitation: one period for a pluck; a strike also lets the
  // pulse's reflection from the excitation point arrive.
  const float span = std::floor(e_len * (strike ? p + 1.0f : 1.0f)) + 1.0f;
  // Pulse width in periods: 0.43 at hardness 0, shrinking to 0.08 at hardness 1.
  const float width = (1.0f - h) * 0.35f + 0.08f;
  const size_t n = std::min(left.size(), right.size());
  for (size_t i = 0; i < n; ++i) {
    float e = 0.0f;
    if (static_cast<float>(v.counter) < span) {
      const float g = static_cast<float>(v.counter) / e_len;  // time in periods
      float e0 = 0.0f;
      if (strike) {
        // A half-sine velocity pulse and its inverted reflection.
        const float m1 = g >= 0.0f && g < width ? std::sin(g * kPi / width) : 0.0f;
        const float gr = g - p;
        const float m2 = gr >= 0.0f && gr < width ? std::sin(gr * kPi / width) : 0.0f;
        e0 = (m1 - m2) * 0.6f;
      } else if (g < 1.0f) {
        e0 = common::pluck_shape(g, p, h);
      }
      v.counter += 1;
      e = v.excitation_gain * v.excitation_lp.tick(e0);
    }
    // After the span the string runs on zero input. The envelope is applied after the DC blocker,
    // so it scales the cleaned signal.
    const float o = v.dc.tick(v.string.tick(e)) * v.amp.next();
    left[i] = o * v.gain_left;
    right[i] = o * v.gain_right;
  }
  // The voice stays alive until the envelope goes idle, regardless of the string's remaining ring.
  return !v.amp.idle();
}

void Plucked::release(Voice& v) const {
  v.amp.release();
  // The string itself is damped: it dies within the release time.
  v.string.damp(std::min(env.release, v.decay_time));
}

// Retunes from the note's start frequency, so successive bends replace each other instead of
// compounding.
void Plucked::bend(Voice& v, float ratio) const { v.string.retune(ratio * v.note_freq); }

void Plucked::post(std::span<float> left, std::span<float> right, bool /*pedal*/) {
  if (bank.empty()) return;
  // Gain is scaled by 1.5/sqrt(modes). Five body modes at mix 0.25 give 0.375 / 2.236 ≈ 0.168.
  const float g = params.values[index(P::ResonanceMix)] * 1.5f / std::sqrt(static_cast<float>(bank.size()));
  const size_t n = std::min(left.size(), right.size());
  for (size_t i = 0; i < n; ++i) {
    // The resonators hear the mono average, so their output is identical in both channels.
    const float x = (left[i] + right[i]) * 0.5f;
    float r = 0.0f;
    for (auto& b : bank) r += b.tick(x);
    left[i] += g * r;
    right[i] += g * r;
  }
}

// Clears the resonators' state without rebuilding them.
void Plucked::reset() { common::silence(bank); }

// Reports the resonance decay only when some mode survived prepare; the strings' own ring is not
// counted here.
float Plucked::tail_seconds() const { return bank.empty() ? 0.0f : params.values[index(P::ResonanceDecay)]; }

}  // namespace tonvel_instruments::engines::plucked
