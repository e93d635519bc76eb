#include "tonvel_instruments/engines/synth.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_instruments/engines/common/sin_turns.hpp"
#include "tonvel_instruments/engines/common/start_envelope.hpp"
#include "tonvel_instruments/engines/common/velocity.hpp"
#include "tonvel_instruments/params/resolve.hpp"
#include "tonvel_ir/util/saturate.hpp"

namespace tonvel_instruments::engines::synth {

using tonvel_dsp::core::bounds;
using tonvel_dsp::core::clamp;

namespace {

using tonvel_dsp::core::LfoShape;
using tonvel_dsp::osc::Oscillator;

// Choice names of the waveform parameters to oscillator shape codes. The
// choice order (saw first) differs from the code order, so map by name.
uint8_t osc_shape(std::string_view name) {
  if (name == "sine") return Oscillator::kSine;
  if (name == "triangle") return Oscillator::kTriangle;
  if (name == "saw") return Oscillator::kSaw;
  if (name == "square") return Oscillator::kSquare;
  return Oscillator::kPulse;
}

// `lfo.shape` choice names to Lfo shape codes: `saw` is the rising saw, and
// there is no falling saw, so square and sample-and-hold are 4 and 5.
uint8_t lfo_shape(std::string_view name) {
  if (name == "triangle") return static_cast<uint8_t>(LfoShape::Triangle);
  if (name == "saw") return static_cast<uint8_t>(LfoShape::RisingSaw);
  if (name == "square") return static_cast<uint8_t>(LfoShape::Square);
  if (name == "sample_hold") return static_cast<uint8_t>(LfoShape::SampleHold);
  return static_cast<uint8_t>(LfoShape::Sine);
}

// Shape codes by choice position of one choice parameter.
template <typename Map>
std::array<uint8_t, 5> codes_by_choice(const tonvel_ir::registry::EngineDesc& d,
                                       std::string_view name, Map map) {
  std::array<uint8_t, 5> out{};
  for (const auto& p : d.params) {
    if (p.name != name) continue;
    for (size_t i = 0; i < out.size() && i < p.choices.size(); ++i) out[i] = map(p.choices[i]);
  }
  return out;
}

constexpr float kPi = 3.1415927f;
constexpr float kSqrt2 = 1.4142135f;

}  // namespace

ParamIndex ParamIndex::find(const params::Resolved& p) {
  return ParamIndex{
      .osc1_wave = p.index("osc1.wave"),
      .osc1_level = p.index("osc1.level"),
      .osc2_wave = p.index("osc2.wave"),
      .osc2_level = p.index("osc2.level"),
      .osc2_detune = p.index("osc2.detune"),
      .pulse_width = p.index("pulse_width"),
      .sub_level = p.index("sub.level"),
      .noise_level = p.index("noise.level"),
      .unison = p.index("unison"),
      .unison_detune = p.index("unison.detune"),
      .unison_spread = p.index("unison.spread"),
      .filter_type = p.index("filter.type"),
      .filter_cutoff = p.index("filter.cutoff"),
      .filter_resonance = p.index("filter.resonance"),
      .filter_keytrack = p.index("filter.keytrack"),
      .filter_env_amount = p.index("filter.env_amount"),
      .filter_attack = p.index("filter.attack"),
      .filter_decay = p.index("filter.decay"),
      .filter_sustain = p.index("filter.sustain"),
      .filter_release = p.index("filter.release"),
      .lfo_rate = p.index("lfo.rate"),
      .lfo_shape = p.index("lfo.shape"),
      .mod_lfo_pitch = p.index("mod.lfo_pitch"),
      .mod_lfo_cutoff = p.index("mod.lfo_cutoff"),
      .mod_lfo_amp = p.index("mod.lfo_amp"),
      .mod_lfo_pulse_width = p.index("mod.lfo_pulse_width"),
      .mod_velocity_cutoff = p.index("mod.velocity_cutoff"),
      .mod_env_pitch = p.index("mod.env_pitch"),
      .glide = p.index("glide"),
      .drive = p.index("drive"),
  };
}

BuildResult build(const InstrumentSpec& spec, double /*tuning*/, uint64_t seed) {
  const auto d = desc();
  auto resolved = params::resolve(d, spec);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  const auto env = common::EnvSettings::read(*resolved, false);
  return boxed(Synth(std::move(*resolved), env, codes_by_choice(d, "osc1.wave", osc_shape),
                     codes_by_choice(d, "lfo.shape", lfo_shape)),
               seed);
}

Synth::Synth(params::Resolved resolved, common::EnvSettings env_settings,
             std::array<uint8_t, 5> osc_shapes, std::array<uint8_t, 5> lfo_shapes)
    : params(std::move(resolved)),
      env(env_settings),
      idx_(ParamIndex::find(params)),
      osc_shapes_(osc_shapes),
      lfo_shapes_(lfo_shapes) {}

Voice Synth::make_voice(float sample_rate) const {
  Voice v;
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
  const float n = clamp(std::round(value), 1.0f, static_cast<float>(kMaxUnison));
  return tonvel_ir::util::saturating_cast<size_t>(n);
}

// A choice position as stored, limited to the table of shape codes.
size_t choice_at(const params::Resolved& p, size_t index) {
  return std::min<size_t>(p.choices[index], 4);
}

}  // namespace

void Synth::start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) {
  const auto& val = params.values;
  const size_t n = unison_count(val[idx_.unison]);
  v.unison = n;
  v.noise.seed(note_seed);
  const uint32_t s0 = v.noise.state;
  const uint8_t shape1 = osc_shapes_[choice_at(params, idx_.osc1_wave)];
  const uint8_t shape2 = osc_shapes_[choice_at(params, idx_.osc2_wave)];
  const float detune = val[idx_.unison_detune];
  const float spread = val[idx_.unison_spread];
  for (size_t k = 0; k < n; ++k) {
    Copy& c = v.copies[k];
    const float kk = n == 1 ? 0.0f
                            : 2.0f * static_cast<float>(k) / static_cast<float>(n - 1) - 1.0f;
    c.ratio = std::exp2(detune / 2.0f * kk / 12.0f);
    const float angle = (clamp(spread * kk, bounds(-1.0f, 1.0f)) + 1.0f) * kPi / 4.0f;
    c.gain_left = std::cos(angle) * kSqrt2;
    c.gain_right = std::sin(angle) * kSqrt2;
    c.osc1.shape = shape1;
    c.osc2.shape = shape2;
    c.osc1.phase = n > 1 ? v.noise.unit() : 0.0f;
    c.osc2.phase = v.noise.unit();
  }
  v.sub_phase = 0.0f;
  for (auto* f : {&v.filter_left, &v.filter_right}) {
    f->ic1eq = 0.0f;
    f->ic2eq = 0.0f;
  }
  v.target_freq = note.freq;
  v.note = note.pitch;
  const float glide = val[idx_.glide];
  if (glide > 0.0f) {
    v.current_freq = last_freq > 0.0f ? last_freq : v.target_freq;
    v.glide_coef = std::exp(-16.0f / (rate * glide * 0.3f));
  } else {
    v.current_freq = v.target_freq;
    v.glide_coef = 0.0f;
  }
  last_freq = v.target_freq;
  v.bend = 1.0f;
  float vel = common::unit_velocity(note.velocity);
  if (note.articulation == tonvel_ir::music::Articulation::Accent) vel = std::min(1.15f * vel, 1.0f);
  v.velocity = vel;
  v.lfo.set_phase(0.0f);
  v.lfo.seed(tonvel_dsp::core::Lfo::xorshift32(s0));
  v.lfo.set_shape(static_cast<LfoShape>(lfo_shapes_[choice_at(params, idx_.lfo_shape)]));
  v.filter_env.set(val[idx_.filter_attack], val[idx_.filter_decay], val[idx_.filter_sustain],
                   val[idx_.filter_release]);
  v.filter_env.trigger();
  common::start_envelope(v.amp, env);
  v.counter = 0;
}

struct Synth::Block {
  size_t n;
  float r2;              // oscillator 2 ratio
  float fc0;             // base cutoff, Hz
  float k;               // filter damping
  float lfo_step;        // LFO phase advance per control tick
  float tremolo_depth;
  float pw0, dpw;        // pulse width and its LFO depth
  float env_pitch, lfo_pitch, env_amount, lfo_cutoff;
};

void Synth::control_tick(Voice& v, const Block& b, float e) const {
  const float g = v.lfo.value();
  v.lfo.advance(b.lfo_step);
  if (v.glide_coef > 0.0f) {
    v.current_freq = v.target_freq + v.glide_coef * (v.current_freq - v.target_freq);
  } else {
    v.current_freq = v.target_freq;
  }
  v.pitch_mod = std::exp2((b.env_pitch * e + b.lfo_pitch * g) / 12.0f) * v.bend;
  v.cutoff = std::min(std::max(b.fc0 * std::exp2(b.env_amount * e + b.lfo_cutoff * g), 20.0f),
                      0.45f * rate);
  v.tremolo = 1.0f - b.tremolo_depth * (g + 1.0f);
  const float pw = std::min(std::max(b.pw0 + b.dpw * g, 0.05f), 0.95f);
  const float f = v.pitch_mod * v.current_freq;
  for (size_t k = 0; k < b.n; ++k) {
    Copy& c = v.copies[k];
    c.osc1.set_pulse_width(pw);
    c.osc2.set_pulse_width(pw);
    c.osc1.set_freq(f * c.ratio);
    c.osc2.set_freq(f * c.ratio * b.r2);
  }
  v.filter_left.set(v.cutoff, b.k);
  v.filter_right.set(v.cutoff, b.k);
}

bool Synth::render(Voice& v, std::span<float> left, std::span<float> right) const {
  if (left.empty()) return !v.amp.idle();
  const auto& val = params.values;
  const size_t n = v.unison;
  const float sqrt_n = std::sqrt(static_cast<float>(n));
  const float resonance = val[idx_.filter_resonance];
  const float drive = val[idx_.drive];
  const Block b{
      .n = n,
      .r2 = std::exp2(val[idx_.osc2_detune] / 12.0f),
      .fc0 = val[idx_.filter_cutoff] *
             std::exp2(val[idx_.filter_keytrack] * (v.note - 60.0f) / 12.0f +
                       val[idx_.mod_velocity_cutoff] * (v.velocity - 0.5f)),
      .k = 1.0f / std::max(19.5f * resonance * resonance + 0.5f, 0.3f),
      .lfo_step = static_cast<float>(kControlPeriod) * (std::max(val[idx_.lfo_rate], 0.0f) / rate),
      .tremolo_depth = val[idx_.mod_lfo_amp] / 2.0f,
      .pw0 = val[idx_.pulse_width],
      .dpw = val[idx_.mod_lfo_pulse_width],
      .env_pitch = val[idx_.mod_env_pitch],
      .lfo_pitch = val[idx_.mod_lfo_pitch],
      .env_amount = val[idx_.filter_env_amount],
      .lfo_cutoff = val[idx_.mod_lfo_cutoff],
  };
  const float pre_drive = 6.0f * drive + 1.0f;
  const float gain = (0.75f * v.velocity + 0.25f) * 0.22f / sqrt_n / (2.0f * drive + 1.0f);
  const float level1 = val[idx_.osc1_level];
  const float level2 = val[idx_.osc2_level];
  const float sub_level = val[idx_.sub_level];
  const float noise_level = val[idx_.noise_level];
  const size_t type = params.choices[idx_.filter_type];

  for (size_t i = 0; i < left.size(); ++i) {
    const float e = v.filter_env.next();
    if (v.counter == 0) control_tick(v, b, e);
    v.counter = (v.counter + 1) % kControlPeriod;
    float l = 0.0f;
    float r = 0.0f;
    for (size_t k = 0; k < n; ++k) {
      Copy& c = v.copies[k];
      const float s = level1 * c.osc1.tick_pm() + level2 * c.osc2.tick_pm();
      l += c.gain_left * s;
      r += c.gain_right * s;
    }
    float m = 0.0f;
    if (sub_level > 0.0f) {
      v.sub_phase += v.current_freq * 0.5f * v.pitch_mod / rate;
      if (v.sub_phase >= 1.0f) v.sub_phase -= 1.0f;
      m = sqrt_n * sub_level * common::sin_turns(v.sub_phase);
    }
    if (noise_level > 0.0f) m += sqrt_n * noise_level * v.noise.bipolar();
    l += m;
    r += m;
    const auto fl = v.filter_left.tick(l);
    const auto fr = v.filter_right.tick(r);
    float yl = type == 0 ? fl.low : type == 1 ? fl.band : fl.high;
    float yr = type == 0 ? fr.low : type == 1 ? fr.band : fr.high;
    if (drive > 0.0f) {
      yl = common::tanh_pade(yl * pre_drive);
      yr = common::tanh_pade(yr * pre_drive);
    }
    const float a = v.amp.next();
    left[i] = gain * a * v.tremolo * yl;
    right[i] = gain * a * v.tremolo * yr;
  }
  return !v.amp.idle();
}

void Synth::release(Voice& v) const {
  v.amp.release();
  v.filter_env.release();
}

}  // namespace tonvel_instruments::engines::synth
