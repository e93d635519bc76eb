// The kick: a sine whose pitch falls exponentially from `sweep` semitones
// above `tune`, an exponential amplitude decay, a low-passed noise click for
// the beater and a tanh drive that adds harmonics for small speakers.

#include "engines/common/velocity.hpp"
#include "engines/drums.hpp"

#include <algorithm>
#include <cmath>

#include "engines/common/decay.hpp"
#include "engines/common/voice_start.hpp"
#include "engines/common/sin_turns.hpp"
#include "params/resolve.hpp"

namespace tonvel_instruments::engines::drums {

using P = KickParam;
using tonvel_dsp::params::index;

namespace {

// A voice ends when its amplitude falls to this.
constexpr float kEnd = 0.0001f;
constexpr float kClickHz = 3500.0f;
// Time constant of the click: 4 ms.
constexpr float kClickSeconds = 0.004f;

}  // namespace

float kick_normaliser(float drive) {
  return 0.5f / std::max(common::tanh_pade(1.0f + 5.0f * drive), 0.3f);
}

BuildResult kick_build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  auto resolved = params::resolve(kick_desc(), spec);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  return boxed(Kick(std::move(*resolved)), seed);
}

Kick::Kick(params::Resolved resolved)
    : DrumSettings(std::move(resolved)) {}

KickVoice Kick::make_voice(float sample_rate) const {
  KickVoice v;
  v.click_filter = tonvel_dsp::filter::OnePole(kClickHz, sample_rate);
  return v;
}

void Kick::start(KickVoice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  const auto& val = params.values;
  v.velocity = common::unit_velocity(note.velocity);
  v.phase = 0.0f;
  // A harder hit starts higher.
  v.sweep = (0.6f + 0.4f * v.velocity) * val[index(P::Sweep)];
  v.sweep_factor = common::time_constant_factor(val[index(P::SweepTime)], rate);
  v.amp = 1.0f;
  v.amp_factor = common::decay_factor(val[index(P::Decay)], rate);
  v.click = val[index(P::Click)];
  v.click_factor = common::time_constant_factor(kClickSeconds, rate);
  v.click_filter.state = 0.0f;
  v.noise.seed(note_seed);
}

bool Kick::render(KickVoice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  const float tune = val[index(P::Tune)];
  const float g = 1.0f + 5.0f * val[index(P::Drive)];
  const float normaliser = kick_normaliser(val[index(P::Drive)]);
  const float level = 0.15f + 0.85f * v.velocity * v.velocity;
  for (size_t i = 0; i < left.size(); ++i) {
    const float f = tune * std::exp2(v.sweep / 12.0f);
    v.phase = v.phase + f / rate;
    if (v.phase >= 1.0f) v.phase -= 1.0f;
    float x = v.amp * common::sin_turns(v.phase);
    if (v.click > kEnd) {
      const float w = v.noise.bipolar();
      x += 0.8f * v.click * v.click_filter.tick(w);
      v.click = v.click * v.click_factor;
    }
    v.sweep = v.sweep * v.sweep_factor;
    const float y = common::tanh_pade(g * x);
    v.amp = v.amp * v.amp_factor;
    const float out = level * normaliser * y;
    left[i] = out;
    right[i] = out;
  }
  return v.amp > kEnd;
}

}  // namespace tonvel_instruments::engines::drums
