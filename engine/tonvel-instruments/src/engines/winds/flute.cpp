// The flute: an air jet oscillating at the note frequency, switched by the
// edge's tanh nonlinearity and carrying turbulence noise, drives a
// one-period tube closed by a low-pass end reflection.

#include "tonvel_dsp/core/clamp.hpp"
#include "engines/winds.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "engines/common/build_with_envelope.hpp"
#include "engines/common/sin_turns.hpp"
#include "tonvel_base/fault.hpp"
#include "tonvel_base/pi.hpp"

namespace tonvel_instruments::engines::winds {

using P = FluteParam;
using tonvel_dsp::params::index;

using tonvel_dsp::core::clamp;

namespace {

using tonvel_base::f32::kTwoPi;
// The tube holds one period down to 60 Hz.
constexpr float kLowestHz = 60.0f;
constexpr float kOutputGain = 0.085f;

}  // namespace

BuildResult flute_build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  return common::build_with_envelope<Flute>(flute_desc(), spec, false, seed);
}

Flute::Flute(params::Resolved resolved, common::EnvSettings env_settings)
    : WindSettings(std::move(resolved), env_settings, P{}) {}

FluteVoice Flute::make_voice(float sample_rate) const {
  FluteVoice v;
  make_common(v, sample_rate, kLowestHz);
  v.low7000 = tonvel_dsp::filter::OnePole(7000.0f, sample_rate);
  v.low500 = tonvel_dsp::filter::OnePole(500.0f, sample_rate);
  return v;
}

void Flute::start(FluteVoice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  start_common(v, note, note_seed);
  v.low7000.state = 0.0f;
  v.low500.state = 0.0f;
  v.jet_phase = 0.0f;
  v.freq = note.freq;
}

bool Flute::render(FluteVoice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  const float l = (val[index(P::Breath)] * 0.75f + 0.25f) * (v.velocity * 0.6f + 0.4f);
  const float g = 2.6f * l + 0.5f;
  const float o = 0.6f * val[index(P::JetOffset)];
  // Removes the jet's constant offset, so that a silent jet gives no flow.
  const float bias = common::tanh_pade(g * o);
  const float noise = val[index(P::Noise)];
  const float fc = clamp(val[index(P::Brightness)] * 7000.0f + 1200.0f, 1.0f, 0.49f * rate);
  const Reflection refl = Reflection::design(fc, kTwoPi * v.freq * v.bend / rate, rate);
  const float depth = val[vibrato_depth];
  const float top = 0.24f * rate;
  for (size_t i = 0; i < left.size(); ++i) {
    const float env_level = v.env.next();
    const float m = v.vibrato.step(depth);
    const float f = std::min(v.freq * v.bend * m, top);
    v.jet_phase = v.jet_phase + f / rate;
    if (v.jet_phase >= 1.0f) v.jet_phase -= 1.0f;
    const float s = common::sin_turns(v.jet_phase);
    // Breath noise band-limited to 500–7000 Hz.
    const float n = v.noise.bipolar();
    const float low7000 = v.low7000.tick(n);
    const float band = low7000 - v.low500.tick(low7000);
    const float y = v.tube.read_linear(std::max(rate / f - refl.phase_delay, 2.0f));
    v.reflection = tonvel_dsp::core::flush(v.reflection + refl.t * (y - v.reflection));
    const float r = v.reflection;
    const float jet = env_level * env_level * l * (common::tanh_pade(g * (o + s)) - bias);
    const float breath = (0.5f * std::fabs(s) + 0.5f) * env_level * l * 0.5f * noise * band;
    v.tube.write(jet + breath + 0.93f * r);
    const float out = tonvel_dsp::core::flush(v.dc.tick(y - 0.465f * r)) * kOutputGain;
    left[i] = out;
    right[i] = out;
  }
  return !v.env.idle();
}

}  // namespace tonvel_instruments::engines::winds
