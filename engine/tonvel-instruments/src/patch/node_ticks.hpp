#pragma once
// One sample of each node kind of a compiled patch, a function per kind (or
// family of kinds sharing a state). Patch::render calls them in node order;
// they read their inputs through named slots.

#include <algorithm>
#include <cmath>

#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "tonvel_dsp/core/flush.hpp"
#include "engines/common/sin_turns.hpp"
#include "patch/patch.hpp"
#include "tonvel_base/pi.hpp"
#include "tonvel_base/saturate.hpp"

namespace tonvel_instruments::patch::ticks {

using tonvel_dsp::core::bounds;
using tonvel_dsp::core::clamp;

using tonvel_base::f32::kTwoPi;
// ln(10) / 20: decibels to a natural-log gain.
inline constexpr float kDbToLn = 0.115129255f;

// The value an input slot takes for this voice now.
inline float read_input(const Voice& v, const Input& in) {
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

// What one node's tick sees: its inputs, the rate (Hz) and whether this
// sample starts a control period (envelope times and LFO rates are re-read
// then).
struct Tick {
  const Voice& voice;
  const Node& node;
  float rate;
  bool control;

  float in(size_t slot) const { return read_input(voice, node.inputs[slot]); }
  // A constant-only port's value.
  float constant(size_t slot) const { return node.inputs[slot].value; }
};

// Advances a phase in turns by f Hz at rate r.
inline void advance(float& phase, float f, float r) {
  phase += f / r;
  if (phase >= 1.0f) phase -= 1.0f;
}

inline float sine(const Tick& t, PhaseState& s) {
  using P = port::Sine;
  const float f = clamp(t.in(P::Freq), 0.0f, 0.49f * t.rate);
  const float y = t.in(P::Amp) * engines::common::sin_turns(s.phase + t.in(P::Pm) / kTwoPi);
  advance(s.phase, f, t.rate);
  return y;
}

// saw, square and triangle.
inline float oscillator(const Tick& t, OscState& s) {
  using P = port::Osc;
  s.osc.set_freq(t.in(P::Freq));
  return t.in(P::Amp) * s.osc.tick_pm();
}

inline float pulse(const Tick& t, OscState& s) {
  using P = port::Pulse;
  s.osc.set_freq(t.in(P::Freq));
  s.osc.set_pulse_width(t.in(P::Width));
  return t.in(P::Amp) * s.osc.tick_pm();
}

inline float noise(const Tick& t, NoiseState& s) {
  return t.in(port::Noise::Amp) * s.noise.bipolar();
}

// White noise through a bank of one-poles whose sum falls 3 dB per octave.
inline float pink(const Tick& t, PinkState& s) {
  auto& b = s.b;
  const float w = s.noise.bipolar();
  b[0] = 0.99886f * b[0] + 0.0555179f * w;
  b[1] = 0.99332f * b[1] + 0.0750759f * w;
  b[2] = 0.969f * b[2] + 0.153852f * w;
  b[3] = 0.8665f * b[3] + 0.3104856f * w;
  b[4] = 0.55f * b[4] + 0.5329522f * w;
  b[5] = -0.7616f * b[5] - 0.016898f * w;
  const float y = t.in(port::Noise::Amp) * 0.11f *
                  (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362f * w);
  b[6] = 0.115926f * w;
  return y;
}

inline float wavetable(const Tick& t, PhaseState& s,
                       const std::array<tonvel_dsp::osc::Wavetable, 3>& tables) {
  using P = port::Wavetable;
  const float f = clamp(t.in(P::Freq), 0.0f, 0.49f * t.rate);
  const size_t table =
      std::min<size_t>(tonvel_base::saturating_cast<size_t>(t.constant(P::Shape)), 2);
  const float y = t.in(P::Amp) * tables[table].read(s.phase, f / t.rate);
  advance(s.phase, f, t.rate);
  return y;
}

inline float fm(const Tick& t, FmState& s) {
  using P = port::Fm;
  const float f = clamp(t.in(P::Freq) * t.in(P::Ratio), 0.0f, 0.49f * t.rate);
  const float x = std::sin(kTwoPi * s.phase + t.in(P::Pm) +
                           t.in(P::Feedback) * (s.last + s.before) / 2.0f);
  s.before = s.last;
  s.last = x;
  advance(s.phase, f, t.rate);
  return t.in(P::Amp) * x;
}

inline float adsr(const Tick& t, AdsrState& s) {
  using P = port::Adsr;
  if (t.control) s.env.set(t.in(P::Attack), t.in(P::Decay), t.in(P::Sustain), t.in(P::Release));
  const float g = t.in(P::Gate);
  if (g > 0.5f && !s.gate_open) {
    s.env.trigger();
    s.opened = true;
  }
  if (g <= 0.5f && s.gate_open && !s.env.idle()) s.env.release();
  s.gate_open = g > 0.5f;
  return s.env.next();
}

inline float lfo(const Tick& t, LfoState& s) {
  using P = port::Lfo;
  if (t.control) s.lfo.set_rate(t.in(P::Rate));
  return t.in(P::Amp) * s.lfo.next();
}

// lowpass, highpass, bandpass and svf: one state-variable filter, the
// response picked by the kind (or the svf's mode port).
inline float filter(const Tick& t, SvfState& s) {
  using P = port::Filter;
  const float cutoff = t.in(P::Cutoff);
  const float q = t.in(P::Q);
  if (!(cutoff == s.cutoff && q == s.q)) {
    // Svf::set limits the cutoff to [5, 0.49·rate] itself.
    s.svf.set(cutoff, 1.0f / std::max(q, 0.3f));
    s.cutoff = cutoff;
    s.q = q;
  }
  const auto o = s.svf.tick(t.in(P::In));
  switch (t.node.kind) {
    case Kind::Lowpass:
      return o.low;
    case Kind::Highpass:
      return o.high;
    case Kind::Bandpass:
      return o.band;
    default: {
      // 0 low-pass, 1 band-pass, 2 high-pass, 3 notch.
      const float mode = t.constant(P::Mode);
      return mode < 0.5f ? o.low : mode < 1.5f ? o.band : mode < 2.5f ? o.high : o.low + o.high;
    }
  }
}

inline float gain(const Tick& t) {
  using P = port::Gain;
  return t.in(P::In) * std::exp(t.in(P::Db) * kDbToLn);
}

inline float mix(const Tick& t) {
  using P = port::Mix;
  const float x = clamp(t.in(P::T), bounds(0.0f, 1.0f));
  return (1.0f - x) * t.in(P::A) + x * t.in(P::B);
}

inline float delay(const Tick& t, DelayState& s) {
  using P = port::Delay;
  auto& line = s.line;
  const float length = static_cast<float>(line.size());
  const float d = clamp(t.in(P::Time) * t.rate, 1.0f, length - 5.0f);
  const uint32_t k = tonvel_base::saturating_cast<uint32_t>(d);
  const float r0 = line.read(k);
  const float r1 = line.read(k + 1);
  const float y = r0 + (d - static_cast<float>(k)) * (r1 - r0);
  const float fb = clamp(t.in(P::Feedback), bounds(-0.999f, 0.999f));
  line.write(
      tonvel_dsp::core::flush(clamp(t.in(P::In) + y * fb, bounds(-64.0f, 64.0f))));
  return y;
}

inline float saturate(const Tick& t) {
  using P = port::Saturate;
  return engines::common::tanh_pade(t.in(P::In) * t.in(P::Drive));
}

inline float clip(const Tick& t) {
  using P = port::Clip;
  const float lo = t.in(P::Lo);
  const float hi = t.in(P::Hi);
  return lo <= hi ? clamp(t.in(P::In), lo, hi) : 0.0f;
}

inline float modal(const Tick& t, ModalState& s) {
  using P = port::Modal;
  const float f = t.in(P::Freq);
  const float decay = t.in(P::Decay);
  if (!(f == s.freq && decay == s.decay)) {
    s.filter.set_now(tonvel_dsp::filter::BiquadCoefs::resonator(f, decay, t.rate));
    s.freq = f;
    s.decay = decay;
  }
  return t.in(P::Gain) * s.filter.tick(t.in(P::In));
}

}  // namespace tonvel_instruments::patch::ticks
