// The flute: an air jet oscillating at the note frequency, switched by the
// edge's tanh nonlinearity and carrying turbulence noise, drives a
// one-period tube closed by a low-pass end reflection.

#include "tonvel_dsp/core/clamp.hpp"
#include "engines/winds.hpp"

#include <algorithm>
#include <cmath>

#include "tonvel_base/fault.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_dsp/core/lanes.hpp"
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
// Frames worked out per pass.
constexpr size_t kChunk = 64;

using tonvel_dsp::core::abs_lanes;
using tonvel_dsp::core::all_lanes;
using tonvel_dsp::core::kLaneCount;
using tonvel_dsp::core::Lanes;
using tonvel_dsp::core::load_lanes;
using tonvel_dsp::core::max_lanes;
using tonvel_dsp::core::min_lanes;
using tonvel_dsp::core::store_lanes;

// What a chunk's passes hand on, frame by frame; the lane passes read and
// write whole vectors, past the end of a short chunk.
struct FluteFrames {
  float env[kChunk];
  float vibrato_phase[kChunk];
  float vibrato_ramp[kChunk];
  float band[kChunk];  // breath noise, 500-7000 Hz
  float step[kChunk];  // jet phase increment, turns
  float delay[kChunk];  // tube read delay, samples
  float jet_phase[kChunk];
  float drive[kChunk];  // jet plus breath into the tube
};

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
  const Reflection refl = v.reflection_design.design(fc, kTwoPi * v.freq * v.bend / rate, rate);
  const float depth = val[vibrato_depth];
  const float top = 0.24f * rate;
  const float pitch = v.freq * v.bend;
  const float amount = v.vibrato.amount;
  const size_t n = left.size();
  // The chunk's passes: everything that does not hear the tube is worked
  // out first, the recursions one frame at a time and the rest in lanes;
  // then the tube loop runs on what they left.
  for (size_t start = 0; start < n; start += kChunk) {
    const size_t len = std::min(kChunk, n - start);
    FluteFrames fr;
    // The lanes past a short chunk's end compute on zeros, never read.
    for (size_t i = len; i % kLaneCount != 0; ++i) {
      fr.env[i] = fr.vibrato_phase[i] = fr.vibrato_ramp[i] = fr.band[i] = fr.jet_phase[i] = 0.0f;
    }
    for (size_t i = 0; i < len; ++i) {
      fr.env[i] = v.env.next();
      v.vibrato.advance();
      fr.vibrato_phase[i] = v.vibrato.phase;
      fr.vibrato_ramp[i] = v.vibrato.ramp;
      // Breath noise band-limited to 500–7000 Hz.
      const float low7000 = v.low7000.tick(v.noise.bipolar());
      fr.band[i] = low7000 - v.low500.tick(low7000);
    }
    for (size_t i = 0; i < len; i += kLaneCount) {
      const Lanes m = common::vibrato_factor_lanes(load_lanes(&fr.vibrato_phase[i]),
                                                   load_lanes(&fr.vibrato_ramp[i]), amount, depth);
      const Lanes f = min_lanes(pitch * m, all_lanes(top));
      store_lanes(&fr.step[i], f / rate);
      store_lanes(&fr.delay[i], max_lanes(rate / f - refl.phase_delay, all_lanes(2.0f)));
    }
    for (size_t i = 0; i < len; ++i) {
      v.jet_phase = v.jet_phase + fr.step[i];
      if (v.jet_phase >= 1.0f) v.jet_phase -= 1.0f;
      fr.jet_phase[i] = v.jet_phase;
    }
    for (size_t i = 0; i < len; i += kLaneCount) {
      const Lanes s = common::sin_turns_lanes(load_lanes(&fr.jet_phase[i]));
      const Lanes e = load_lanes(&fr.env[i]);
      const Lanes jet = e * e * l * (common::tanh_pade_lanes(g * (o + s)) - bias);
      const Lanes breath =
          (0.5f * abs_lanes(s) + 0.5f) * e * l * 0.5f * noise * load_lanes(&fr.band[i]);
      store_lanes(&fr.drive[i], jet + breath);
    }
    float reflection = v.reflection;
    common::DcBlocker dc = v.dc;
    for (size_t i = 0; i < len; ++i) {
      const float y = v.tube.read_linear(fr.delay[i]);
      reflection = tonvel_dsp::core::flush(reflection + refl.t * (y - reflection));
      v.tube.write(fr.drive[i] + 0.93f * reflection);
      const float out = tonvel_dsp::core::flush(dc.tick(y - 0.465f * reflection)) * kOutputGain;
      left[start + i] = out;
      right[start + i] = out;
    }
    v.reflection = reflection;
    v.dc = dc;
  }
  return !v.env.idle();
}

}  // namespace tonvel_instruments::engines::winds
