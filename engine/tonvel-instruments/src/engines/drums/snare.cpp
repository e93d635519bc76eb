// The snare: two decaying sines for the shell modes (1 : 1.78) with a short
// pitch drop, plus white noise band-passed around `noise.color` and stripped
// of its lows for the wires, through a tanh soft clipper.

#include "engines/common/velocity.hpp"
#include "engines/drums.hpp"

#include <algorithm>
#include <cmath>

#include "engines/common/decay.hpp"
#include "engines/common/voice_start.hpp"
#include "engines/common/sin_turns.hpp"
#include "params/resolve.hpp"

namespace tonvel_instruments::engines::drums {

using P = SnareParam;
using tonvel_dsp::params::index;

namespace {

constexpr float kEnd = 0.0001f;
constexpr float kWireLowHz = 700.0f;
// Ratio of the upper shell mode to the lower.
constexpr float kUpperMode = 1.78f;
// The pitch drop: 5 semitones with a 12 ms time constant.
constexpr float kDropSemitones = 5.0f;
constexpr float kDropSeconds = 0.012f;
// Damping of the wire band-pass (Q 0.8).
constexpr float kWireDamping = 1.25f;

}  // namespace

BuildResult snare_build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  auto resolved = params::resolve(snare_desc(), spec);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  return boxed(Snare(std::move(*resolved)), seed);
}

Snare::Snare(params::Resolved resolved)
    : DrumSettings(std::move(resolved)) {}

SnareVoice Snare::make_voice(float sample_rate) const {
  SnareVoice v;
  v.wire_band = tonvel_dsp::filter::Svf(sample_rate);
  v.wire_low = tonvel_dsp::filter::OnePole(kWireLowHz, sample_rate);
  return v;
}

void Snare::start(SnareVoice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  const float decay = params.values[index(P::Decay)];
  v.velocity = common::unit_velocity(note.velocity);
  v.drop = kDropSemitones;
  v.drop_factor = common::time_constant_factor(kDropSeconds, rate);
  // The shell dies in 60 % of the wires' time.
  v.shell = 1.0f;
  v.shell_factor = common::decay_factor(0.6f * decay, rate);
  v.wires = 1.0f;
  v.wire_factor = common::decay_factor(decay, rate);
  v.phase1 = 0.0f;
  v.phase2 = 0.0f;
  v.wire_band.ic1eq = 0.0f;
  v.wire_band.ic2eq = 0.0f;
  v.wire_low.state = 0.0f;
  v.noise.seed(note_seed);
}

bool Snare::render(SnareVoice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  v.wire_band.set(std::min(val[index(P::NoiseColor)], 0.4f * rate), kWireDamping);
  const float tune = val[index(P::Tune)];
  const float shell_weight = 0.9f * val[index(P::Tone)] + 0.3f;
  const float snappy = val[index(P::Snappy)];
  const float level = (0.1f + 0.9f * v.velocity * v.velocity) * 0.55f;
  for (size_t i = 0; i < left.size(); ++i) {
    const float f = tune * std::exp2(v.drop / 12.0f);
    v.phase1 = v.phase1 + f / rate;
    if (v.phase1 >= 1.0f) v.phase1 -= 1.0f;
    v.phase2 = v.phase2 + kUpperMode * f / rate;
    if (v.phase2 >= 1.0f) v.phase2 -= 1.0f;
    const float shell =
        (common::sin_turns(v.phase1) + 0.55f * common::sin_turns(v.phase2)) * v.shell * shell_weight;
    const float w = v.noise.bipolar();
    const float band = v.wire_band.tick(w).band;
    const float low = v.wire_low.tick(band);
    const float wires = (band - low) * v.wires * snappy * 1.6f;
    v.drop = v.drop * v.drop_factor;
    v.shell = v.shell * v.shell_factor;
    v.wires = v.wires * v.wire_factor;
    const float out = level * common::tanh_pade(1.2f * (wires + shell));
    left[i] = out;
    right[i] = out;
  }
  return std::max(v.shell, v.wires) > kEnd;
}

}  // namespace tonvel_instruments::engines::drums
