// Brass: lips opening periodically at the note frequency gate the mouth
// pressure into a one-period tube; the bell reflects the low frequencies
// and radiates the rest. A louder note keeps the lips open for a shorter
// part of each cycle, which makes it brighter.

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

using P = BrassParam;
using tonvel_dsp::params::index;

using tonvel_dsp::core::bounds;
using tonvel_dsp::core::clamp;

namespace {

using tonvel_base::f32::kTwoPi;
// The tube holds one period down to 25 Hz.
constexpr float kLowestHz = 25.0f;
constexpr float kOutputGain = 0.4f;
// Samples kept free at the end of the tube for the interpolated read.
constexpr float kTubeMargin = 6.0f;

}  // namespace

BuildResult brass_build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  return common::build_with_envelope<Brass>(brass_desc(), spec, false, seed);
}

Brass::Brass(params::Resolved resolved, common::EnvSettings env_settings)
    : WindSettings(std::move(resolved), env_settings, P{}) {}

BrassVoice Brass::make_voice(float sample_rate) const {
  BrassVoice v;
  make_common(v, sample_rate, kLowestHz);
  v.low900 = tonvel_dsp::filter::OnePole(900.0f, sample_rate);
  return v;
}

void Brass::start(BrassVoice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  start_common(v, note, note_seed);
  v.low900.state = 0.0f;
  v.lip_phase = 0.0f;
  v.freq = note.freq;
}

bool Brass::render(BrassVoice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  const float pressure = (val[index(P::Breath)] * 0.75f + 0.25f) * (v.velocity * 0.8f + 0.2f);
  // The tube's length against the lips: 1 resonates exactly on the note.
  const float tube_factor = std::exp2(val[index(P::LipTension)] / 12.0f);
  const float growl = val[index(P::Growl)];
  // The bell's cutoff rises slowly with the note.
  const float fc = clamp(std::pow(v.freq / 233.0f, 0.35f) * (val[index(P::Brightness)] * 2600.0f + 500.0f), 1.0f, 0.49f * rate);
  const Reflection refl =
      v.reflection_design.design(fc, kTwoPi * v.freq * v.bend * tube_factor / rate, rate);
  const float depth = val[vibrato_depth];
  const float top = 0.24f * rate;
  const float longest = static_cast<float>(v.tube.size()) - kTubeMargin;
  for (size_t i = 0; i < left.size(); ++i) {
    const float env_level = v.env.next();
    const float m = v.vibrato.step(depth);
    const float f = std::min(v.freq * v.bend * m, top);
    v.lip_phase = v.lip_phase + f / rate;
    if (v.lip_phase >= 1.0f) v.lip_phase -= 1.0f;
    if (growl > 0.0f) v.low900.tick(v.noise.bipolar());
    const float d = clamp(rate / (tube_factor * f) - refl.phase_delay, 2.0f, longest);
    const float y = v.tube.read_linear(d);
    v.reflection = tonvel_dsp::core::flush(v.reflection + refl.t * (y - v.reflection));
    const float q = v.reflection;
    const float w = pressure * env_level;
    // Lip opening threshold: higher pressure keeps the lips shut longer.
    const float x = std::min(2.0f * w - 0.9f, 0.7f);
    float z = common::sin_turns(v.lip_phase) - x;
    if (growl > 0.0f) z += 0.6f * growl * v.low900.state;
    const float open = std::max(z, 0.0f);
    const float flow = w * (open * open) / ((1.0f - x) * (1.0f - x)) *
                       (1.0f - 0.25f * clamp(y, bounds(-1.0f, 1.0f)));
    v.tube.write(flow + 0.8f * q);
    const float out = tonvel_dsp::core::flush(v.dc.tick(y - 0.64f * q)) * kOutputGain;
    left[i] = out;
    right[i] = out;
  }
  return !v.env.idle();
}

}  // namespace tonvel_instruments::engines::winds
