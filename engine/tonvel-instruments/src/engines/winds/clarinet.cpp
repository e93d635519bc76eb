// The clarinet: a cylindrical bore of half a period closed by the reed, a
// pressure-controlled valve modelled by a linear reflection table with
// saturation, and a one-pole bell reflection.

#include "tonvel_dsp/core/clamp.hpp"
#include "engines/winds.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_base/fault.hpp"
#include "tonvel_base/pi.hpp"
#include "engines/common/build_with_envelope.hpp"

namespace tonvel_instruments::engines::winds {

using P = ClarinetParam;
using tonvel_dsp::params::index;

using tonvel_dsp::core::bounds;
using tonvel_dsp::core::clamp;

namespace {

using tonvel_base::f32::kTwoPi;
// The bore holds half a period down to 20 Hz.
constexpr float kLowestHalfPeriodHz = 40.0f;

}  // namespace

BuildResult clarinet_build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  return common::build_with_envelope<Clarinet>(clarinet_desc(), spec, false, seed);
}

Clarinet::Clarinet(params::Resolved resolved, common::EnvSettings env_settings)
    : WindSettings(std::move(resolved), env_settings, P{}) {}

ClarinetVoice Clarinet::make_voice(float sample_rate) const {
  ClarinetVoice v;
  make_common(v, sample_rate, kLowestHalfPeriodHz);
  return v;
}

void Clarinet::start(ClarinetVoice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  start_common(v, note, note_seed);
  v.period = rate / note.freq;
}

bool Clarinet::render(ClarinetVoice& v, std::span<float> left, std::span<float> right) const {
  const auto& val = params.values;
  const float breath = val[index(P::Breath)];
  // Slope of the reed table: a stiffer reed closes less easily.
  const float k = 0.17f * val[index(P::ReedStiffness)] - 0.44f;
  // Mouth pressure, kept inside the narrow window where the reed oscillates.
  const float pm = (0.247f + 0.048f * breath * (0.75f * v.velocity + 0.25f)) / (-k);
  const float gain = (k / -0.36f) * 0.55f * (0.7f * v.velocity + 0.3f) * (0.45f * breath + 0.55f);
  const float q = 0.2f * val[index(P::Noise)];
  const float fc = clamp(val[index(P::Brightness)] * 7000.0f + 1500.0f, 1.0f, 0.49f * rate);
  const Reflection refl = v.reflection_design.design(fc, kTwoPi * v.bend / v.period, rate);
  const float depth = val[vibrato_depth];
  for (size_t i = 0; i < left.size(); ++i) {
    const float env_level = v.env.next();
    const float m = v.vibrato.step(depth);
    const float n = v.noise.bipolar();
    const float d = v.period / (v.bend * m) * 0.5f - refl.phase_delay;
    const float y = v.tube.read_linear(std::max(d, 2.0f));
    v.reflection = tonvel_dsp::core::flush(v.reflection + refl.t * (y - v.reflection));
    const float p = pm * env_level * (1.0f + q * n);
    const float delta = -0.95f * v.reflection - p;
    const float r = clamp(k * delta + 0.7f, bounds(-1.0f, 1.0f));
    v.tube.write(p + delta * r);
    const float out = tonvel_dsp::core::flush(v.dc.tick(y)) * gain;
    left[i] = out;
    right[i] = out;
  }
  return !v.env.idle();
}

}  // namespace tonvel_instruments::engines::winds
