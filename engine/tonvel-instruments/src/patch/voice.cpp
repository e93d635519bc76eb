// The per-voice interpreter of a compiled patch.

#include <algorithm>
#include <cmath>

#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "tonvel_instruments/engines/common/sin_turns.hpp"
#include "tonvel_instruments/engines/common/velocity.hpp"
#include "tonvel_instruments/patch/patch.hpp"
#include "tonvel_ir/util/saturate.hpp"

namespace tonvel_instruments::patch {

namespace {

using engines::common::noise_state;
using engines::common::sin_turns;
using engines::common::tanh_pade;
using tonvel_dsp::core::Lfo;
using tonvel_dsp::core::LfoShape;
using tonvel_dsp::osc::Oscillator;
using tonvel_ir::util::saturating_cast;

constexpr float kTwoPi = 6.2831855f;
// ln(10) / 20: decibels to a natural-log gain.
constexpr float kDbToLn = 0.115129255f;
// Envelope times and LFO rates are re-read this often (samples).
constexpr uint32_t kControlPeriod = 32;
// The output soft clip maps ±1.5 to ±1 with x − (4/27)·x³.
constexpr float kClipInput = 1.5f;

constexpr uint64_t kNoiseSeedMix = 0xA24BAED4963EE407ull;
constexpr uint64_t kPinkSeedMix = 0x9FB21C651E98DF25ull;

// The `shape` port 0..4 of an lfo node: sine, triangle, rising saw, square,
// sample and hold (the Lfo has a falling saw in between).
LfoShape lfo_shape(float port) {
  constexpr LfoShape kShapes[] = {LfoShape::Sine, LfoShape::Triangle, LfoShape::RisingSaw,
                                  LfoShape::Square, LfoShape::SampleHold};
  return kShapes[std::min(saturating_cast<uint32_t>(port), 4u)];
}

// Advances a phase in turns by f Hz at rate r.
void advance(float& phase, float f, float r) {
  phase += f / r;
  if (phase >= 1.0f) phase -= 1.0f;
}

uint8_t osc_shape(Kind k) {
  switch (k) {
    case Kind::Saw:
      return Oscillator::kSaw;
    case Kind::Square:
      return Oscillator::kSquare;
    case Kind::Pulse:
      return Oscillator::kPulse;
    default:
      return Oscillator::kTriangle;
  }
}

}  // namespace

State Patch::make_state(const Node& node, float sample_rate) const {
  switch (node.kind) {
    case Kind::Saw:
    case Kind::Square:
    case Kind::Pulse:
    case Kind::Triangle: {
      OscState s;
      s.osc.sample_rate = sample_rate;
      s.osc.shape = osc_shape(node.kind);
      return s;
    }
    case Kind::Sine:
    case Kind::Wavetable:
      return PhaseState{};
    case Kind::Noise:
      return NoiseState{};
    case Kind::Pink:
      return PinkState{};
    case Kind::Fm:
      return FmState{};
    case Kind::Adsr:
      return AdsrState{tonvel_dsp::env::Adsr(sample_rate), false, false};
    case Kind::Lfo: {
      LfoState s;
      s.lfo.set_sample_rate(sample_rate);
      s.lfo.set_shape(lfo_shape(node.inputs[1].value));
      return s;
    }
    case Kind::Lowpass:
    case Kind::Highpass:
    case Kind::Bandpass:
    case Kind::Svf:
      return SvfState{tonvel_dsp::filter::Svf(sample_rate), -1.0f, -1.0f};
    case Kind::Delay: {
      const float m = tonvel_dsp::core::clamp<0.001f, 4.0f>(node.inputs[3].value);
      return DelayState{tonvel_dsp::core::DelayLine(saturating_cast<size_t>(sample_rate * m) + 4)};
    }
    case Kind::Modal:
      return ModalState{};
    default:
      return NoState{};
  }
}

Voice Patch::make_voice(float sample_rate) const {
  Voice v;
  v.outputs.assign(nodes.size(), 0.0f);
  v.states.reserve(nodes.size());
  for (const Node& n : nodes) v.states.push_back(make_state(n, sample_rate));
  return v;
}

void Patch::start(Voice& v, const instrument::NoteOn& note, uint64_t note_seed) const {
  std::fill(v.outputs.begin(), v.outputs.end(), 0.0f);
  for (size_t i = 0; i < v.states.size(); ++i) {
    const uint64_t key = static_cast<uint64_t>(i);
    std::visit(
        [&](auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, OscState>) {
            s.osc.phase = 0.0f;
          } else if constexpr (std::is_same_v<S, PhaseState>) {
            s.phase = 0.0f;
          } else if constexpr (std::is_same_v<S, NoiseState>) {
            s.noise.seed(note_seed ^ (key * kNoiseSeedMix));
          } else if constexpr (std::is_same_v<S, PinkState>) {
            s.noise.seed(note_seed ^ (key * kPinkSeedMix));
            s.b.fill(0.0f);
          } else if constexpr (std::is_same_v<S, FmState>) {
            s = FmState{};
          } else if constexpr (std::is_same_v<S, AdsrState>) {
            s.env.reset();
            s.gate_open = false;
            s.opened = false;
          } else if constexpr (std::is_same_v<S, LfoState>) {
            s.lfo.set_phase(0.0f);
            s.lfo.set_sample_rate(rate);
            // One draw from the seeded generator gives the first held value.
            s.lfo.seed(Lfo::xorshift32(noise_state(note_seed ^ key)));
          } else if constexpr (std::is_same_v<S, SvfState>) {
            s.svf.ic1eq = 0.0f;
            s.svf.ic2eq = 0.0f;
            s.cutoff = -1.0f;
            s.q = -1.0f;
          } else if constexpr (std::is_same_v<S, DelayState>) {
            s.line.clear();
          } else if constexpr (std::is_same_v<S, ModalState>) {
            s.filter.z1 = 0.0f;
            s.filter.z2 = 0.0f;
            s.freq = -1.0f;
            s.decay = -1.0f;
          }
        },
        v.states[i]);
  }
  v.freq = note.freq;
  v.pitch = note.pitch;
  v.bend = 1.0f;
  v.velocity = engines::common::unit_velocity(note.velocity);
  v.gate = 1.0f;
  v.time = 0.0f;
  v.counter = 0;
  v.fade = 1.0f;
  v.step = 0.0f;
  v.released = false;
}

float Patch::read(const Voice& v, const Input& in) const {
  switch (in.source) {
    case Source::Constant:
      return in.value;
    case Source::Node:
      return v.outputs[in.index];
    case Source::Freq:
      return v.freq * v.bend;
    case Source::Pitch:
      return v.pitch;
    case Source::Velocity:
      return v.velocity;
    case Source::Gate:
      return v.gate;
    case Source::Time:
      return v.time;
  }
  return 0.0f;
}

bool Patch::render(Voice& v, std::span<float> left, std::span<float> right) const {
  const float r = rate;
  const float g_out = std::exp(params.values[0] * kDbToLn);
  const size_t count = nodes.size();
  for (size_t n = 0; n < left.size(); ++n) {
    const uint32_t c = v.counter % kControlPeriod;
    for (size_t i = 0; i < count; ++i) {
      const Node& node = nodes[i];
      const auto in = [&](size_t slot) { return read(v, node.inputs[slot]); };
      State& st = v.states[i];
      float y = 0.0f;
      switch (node.kind) {
        case Kind::Sine: {
          auto& s = *std::get_if<PhaseState>(&st);
          const float f = tonvel_dsp::core::clamp(in(0), 0.0f, 0.49f * r);
          y = in(2) * sin_turns(s.phase + in(1) / kTwoPi);
          advance(s.phase, f, r);
          break;
        }
        case Kind::Saw:
        case Kind::Square:
        case Kind::Triangle: {
          auto& s = *std::get_if<OscState>(&st);
          s.osc.set_freq(in(0));
          y = in(1) * s.osc.tick_pm();
          break;
        }
        case Kind::Pulse: {
          auto& s = *std::get_if<OscState>(&st);
          s.osc.set_freq(in(0));
          s.osc.set_pulse_width(in(1));
          y = in(2) * s.osc.tick_pm();
          break;
        }
        case Kind::Noise: {
          auto& s = *std::get_if<NoiseState>(&st);
          y = in(0) * s.noise.bipolar();
          break;
        }
        case Kind::Pink: {
          auto& s = *std::get_if<PinkState>(&st);
          auto& b = s.b;
          const float w = s.noise.bipolar();
          b[0] = 0.99886f * b[0] + 0.0555179f * w;
          b[1] = 0.99332f * b[1] + 0.0750759f * w;
          b[2] = 0.969f * b[2] + 0.153852f * w;
          b[3] = 0.8665f * b[3] + 0.3104856f * w;
          b[4] = 0.55f * b[4] + 0.5329522f * w;
          b[5] = -0.7616f * b[5] - 0.016898f * w;
          y = in(0) * 0.11f * (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362f * w);
          b[6] = 0.115926f * w;
          break;
        }
        case Kind::Wavetable: {
          auto& s = *std::get_if<PhaseState>(&st);
          const float f = tonvel_dsp::core::clamp(in(0), 0.0f, 0.49f * r);
          const size_t t = std::min<size_t>(saturating_cast<size_t>(node.inputs[1].value), 2);
          y = in(2) * tables[t].read(s.phase, f / r);
          advance(s.phase, f, r);
          break;
        }
        case Kind::Fm: {
          auto& s = *std::get_if<FmState>(&st);
          const float f = tonvel_dsp::core::clamp(in(0) * in(1), 0.0f, 0.49f * r);
          const float x = std::sin(kTwoPi * s.phase + in(2) + in(3) * (s.last + s.before) / 2.0f);
          s.before = s.last;
          s.last = x;
          advance(s.phase, f, r);
          y = in(4) * x;
          break;
        }
        case Kind::Adsr: {
          auto& s = *std::get_if<AdsrState>(&st);
          if (c == 0) s.env.set(in(1), in(2), in(3), in(4));
          const float g = in(0);
          if (g > 0.5f && !s.gate_open) {
            s.env.trigger();
            s.opened = true;
          }
          if (g <= 0.5f && s.gate_open && !s.env.idle()) s.env.release();
          s.gate_open = g > 0.5f;
          y = s.env.next();
          break;
        }
        case Kind::Lfo: {
          auto& s = *std::get_if<LfoState>(&st);
          if (c == 0) s.lfo.set_rate(in(0));
          y = in(2) * s.lfo.next();
          break;
        }
        case Kind::Lowpass:
        case Kind::Highpass:
        case Kind::Bandpass:
        case Kind::Svf: {
          auto& s = *std::get_if<SvfState>(&st);
          const float cutoff = in(1);
          const float q = in(2);
          if (!(cutoff == s.cutoff && q == s.q)) {
            // Svf::set limits the cutoff to [5, 0.49·rate] itself.
            s.svf.set(cutoff, 1.0f / std::max(q, 0.3f));
            s.cutoff = cutoff;
            s.q = q;
          }
          const auto o = s.svf.tick(in(0));
          switch (node.kind) {
            case Kind::Lowpass:
              y = o.low;
              break;
            case Kind::Highpass:
              y = o.high;
              break;
            case Kind::Bandpass:
              y = o.band;
              break;
            default: {
              const float mode = node.inputs[3].value;
              y = mode < 0.5f ? o.low : mode < 1.5f ? o.band : mode < 2.5f ? o.high : o.low + o.high;
              break;
            }
          }
          break;
        }
        case Kind::Gain:
          y = in(0) * std::exp(in(1) * kDbToLn);
          break;
        case Kind::Add:
          y = in(0) + in(1);
          break;
        case Kind::Sub:
          y = in(0) - in(1);
          break;
        case Kind::Mul:
          y = in(0) * in(1);
          break;
        case Kind::Mix: {
          const float t = tonvel_dsp::core::clamp<0.0f, 1.0f>(in(2));
          y = (1.0f - t) * in(0) + t * in(1);
          break;
        }
        case Kind::Delay: {
          auto& s = *std::get_if<DelayState>(&st);
          auto& line = s.line;
          const float length = static_cast<float>(line.size());
          const float d = tonvel_dsp::core::clamp(in(1) * r, 1.0f, length - 5.0f);
          const uint32_t k = saturating_cast<uint32_t>(d);
          const float r0 = line.read(k);
          const float r1 = line.read(k + 1);
          y = r0 + (d - static_cast<float>(k)) * (r1 - r0);
          const float fb = tonvel_dsp::core::clamp<-0.999f, 0.999f>(in(2));
          line.write(tonvel_dsp::core::flush(tonvel_dsp::core::clamp<-64.0f, 64.0f>(in(0) + y * fb)));
          break;
        }
        case Kind::Saturate:
          y = tanh_pade(in(0) * in(1));
          break;
        case Kind::Clip: {
          const float lo = in(1);
          const float hi = in(2);
          y = lo <= hi ? tonvel_dsp::core::clamp(in(0), lo, hi) : 0.0f;
          break;
        }
        case Kind::Modal: {
          auto& s = *std::get_if<ModalState>(&st);
          const float f = in(1);
          const float decay = in(2);
          if (!(f == s.freq && decay == s.decay)) {
            s.filter.set_now(tonvel_dsp::filter::BiquadCoefs::resonator(f, decay, r));
            s.freq = f;
            s.decay = decay;
          }
          y = in(3) * s.filter.tick(in(0));
          break;
        }
      }
      v.outputs[i] = std::isfinite(y) ? y : 0.0f;
    }
    v.counter += 1;
    v.time += 1.0f / r;
    if (v.step > 0.0f) v.fade = std::max(v.fade - v.step, 0.0f);
    const float x = tonvel_dsp::core::clamp(g_out * v.outputs[output], -kClipInput, kClipInput);
    const float sample = v.fade * (x - (4.0f / 27.0f) * (x * x * x));
    left[n] = sample;
    right[n] = sample;
  }
  if (!amp_envelope) return !v.released || v.fade > 0.0f;
  const auto& env = *std::get_if<AdsrState>(&v.states[*amp_envelope]);
  return !(env.opened && env.env.idle());
}

void Patch::release(Voice& v) const {
  v.gate = 0.0f;
  v.released = true;
  if (!amp_envelope) v.step = 1.0f / std::max(params.values[release_index_] * rate, 1.0f);
}

}  // namespace tonvel_instruments::patch
