// The per-voice interpreter of a compiled patch.

#include <algorithm>
#include <cmath>

#include "patch/lfo_shapes.hpp"
#include "patch/node_ticks.hpp"
#include "tonvel_base/saturate.hpp"
#include "tonvel_dsp/core/clamp.hpp"
#include "engines/common/velocity.hpp"
#include "patch/patch.hpp"

namespace tonvel_instruments::patch {

using tonvel_dsp::core::bounds;
using tonvel_dsp::core::clamp;

namespace {

using engines::common::noise_state;
using tonvel_dsp::core::Lfo;
using tonvel_dsp::core::LfoShape;
using tonvel_dsp::osc::Oscillator;
using tonvel_base::saturating_cast;

// Envelope times and LFO rates are re-read this often (samples).
constexpr uint32_t kControlPeriod = 32;
// The output soft clip maps ±1.5 to ±1 with x − (4/27)·x³.
constexpr float kClipInput = 1.5f;

// Each noise node's seed mixes the note seed with its node index times this constant, so two noise
// nodes in one voice get different streams while the same note id replays the same ones.
constexpr uint64_t kNoiseSeedMix = 0xA24BAED4963EE407ull;
constexpr uint64_t kPinkSeedMix = 0x9FB21C651E98DF25ull;

// The shape an lfo node's `shape` port selects; values past the last
// select the last.
LfoShape lfo_shape(float port) {
  return kLfoPortShapes[std::min<size_t>(saturating_cast<uint32_t>(port), kLastLfoPortShape)].value;
}

// Only make_state calls this, and only for the four oscillator kinds; Triangle falls to the
// default branch.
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

// Patch::tick reads each node's state through get_if for the alternative chosen here, so the kinds
// grouped in each case must match those grouped in tick.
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
      // The shape comes from the port's constant once, when the voice is made, and is not re-read
      // while rendering.
      s.lfo.set_shape(lfo_shape(node.inputs[port::Lfo::Shape].value));
      return s;
    }
    case Kind::Lowpass:
    case Kind::Highpass:
    case Kind::Bandpass:
    case Kind::Svf:
      return SvfState{tonvel_dsp::filter::Svf(sample_rate), -1.0f, -1.0f};
    case Kind::Delay: {
      // The maximum time is held to [0.001, 4] s and the line gets 4 spare samples: at 48000 Hz a
      // max of 0.5 s gives 24004 samples, and ticks::delay keeps its read index at most length −
      // 5, so its second read at k + 1 stays inside.
      const float m = clamp(node.inputs[port::Delay::Max].value, bounds(0.001f, 4.0f));
      return DelayState{tonvel_dsp::core::DelayLine(saturating_cast<size_t>(sample_rate * m) + 4)};
    }
    case Kind::Modal:
      return ModalState{};
    default:
      return NoState{};
  }
}

// Outputs and states are indexed like nodes, which Input::index and Patch::output rely on.
Voice Patch::make_voice(float sample_rate) const {
  Voice v;
  v.outputs.assign(nodes.size(), 0.0f);
  v.states.reserve(nodes.size());
  for (const Node& n : nodes) v.states.push_back(make_state(n, sample_rate));
  return v;
}

// Resets each existing state in place instead of calling make_state again; the random sources are
// reseeded from the note seed and node index, so a note id renders the same each time.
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
            // Uses the rate from prepare, not the rate the voice was made with.
            s.lfo.set_sample_rate(rate);
            // One draw from the seeded generator gives the first held value.
            s.lfo.seed(Lfo::xorshift32(noise_state(note_seed ^ key)));
          } else if constexpr (std::is_same_v<S, SvfState>) {
            s.svf.ic1eq = 0.0f;
            s.svf.ic2eq = 0.0f;
            // The -1 pair makes the first tick's comparison fail for any other cutoff and Q, so
            // coefficients are set before the first sample.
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
  // Counter 0 makes the first rendered sample a control sample, so envelope times and LFO rates
  // are read at once.
  v.counter = 0;
  v.fade = 1.0f;
  v.step = 0.0f;
  v.released = false;
}

float Patch::tick(const ticks::Tick& t, State& st) const {
  switch (t.node.kind) {
    case Kind::Sine: return ticks::sine(t, *std::get_if<PhaseState>(&st));
    case Kind::Saw:
    case Kind::Square:
    case Kind::Triangle: return ticks::oscillator(t, *std::get_if<OscState>(&st));
    case Kind::Pulse: return ticks::pulse(t, *std::get_if<OscState>(&st));
    case Kind::Noise: return ticks::noise(t, *std::get_if<NoiseState>(&st));
    case Kind::Pink: return ticks::pink(t, *std::get_if<PinkState>(&st));
    case Kind::Wavetable: return ticks::wavetable(t, *std::get_if<PhaseState>(&st), tables);
    case Kind::Fm: return ticks::fm(t, *std::get_if<FmState>(&st));
    case Kind::Adsr: return ticks::adsr(t, *std::get_if<AdsrState>(&st));
    case Kind::Lfo: return ticks::lfo(t, *std::get_if<LfoState>(&st));
    case Kind::Lowpass:
    case Kind::Highpass:
    case Kind::Bandpass:
    case Kind::Svf: return ticks::filter(t, *std::get_if<SvfState>(&st));
    case Kind::Gain: return ticks::gain(t);
    case Kind::Add: return t.in(port::Math::A) + t.in(port::Math::B);
    case Kind::Sub: return t.in(port::Math::A) - t.in(port::Math::B);
    case Kind::Mul: return t.in(port::Math::A) * t.in(port::Math::B);
    case Kind::Mix: return ticks::mix(t);
    case Kind::Delay: return ticks::delay(t, *std::get_if<DelayState>(&st));
    case Kind::Saturate: return ticks::saturate(t);
    case Kind::Clip: return ticks::clip(t);
    case Kind::Modal: return ticks::modal(t, *std::get_if<ModalState>(&st));
    case Kind::Count: break;
  }
  return 0.0f;
}

// Nodes run in index order, so a node reading a later node gets that node's value from the
// previous sample. Non-finite outputs become 0 so they cannot spread to downstream nodes.
bool Patch::render(Voice& v, std::span<float> left, std::span<float> right) const {
  const float r = rate;
  const float g_out = std::exp(params.value(Param::Gain) * ticks::kDbToLn);
  const size_t count = nodes.size();
  for (size_t n = 0; n < left.size(); ++n) {
    const bool control = v.counter % kControlPeriod == 0;
    for (size_t i = 0; i < count; ++i) {
      const float y = tick({v, nodes[i], r, control}, v.states[i]);
      v.outputs[i] = std::isfinite(y) ? y : 0.0f;
    }
    v.counter += 1;
    v.time += 1.0f / r;
    // Step is nonzero only after release without an amp envelope: a release of 0.2 s at 48000 Hz
    // gives 1/9600, reaching 0 after 9600 samples.
    if (v.step > 0.0f) v.fade = std::max(v.fade - v.step, 0.0f);
    const float x = clamp(g_out * v.outputs[output], -kClipInput, kClipInput);
    // x − (4/27)x³ is 1.0 at x = 1.5 (1.5 − 0.5), so the clamp to ±1.5 keeps the output within ±1;
    // both channels get the same sample.
    const float sample = v.fade * (x - (4.0f / 27.0f) * (x * x * x));
    left[n] = sample;
    right[n] = sample;
  }
  // Without an amp envelope the voice ends once released and faded out; with one it ends only when
  // that envelope has been triggered and has gone idle again, so an envelope not yet opened does
  // not end the voice.
  if (!amp_envelope) return !v.released || v.fade > 0.0f;
  const auto& env = *std::get_if<AdsrState>(&v.states[*amp_envelope]);
  return !(env.opened && env.env.idle());
}

void Patch::release(Voice& v) const {
  v.gate = 0.0f;
  v.released = true;
  // The max with 1 keeps a release of 0 from dividing by zero; then step is 1 and the fade ends
  // after one sample.
  if (!amp_envelope) v.step = 1.0f / std::max(params.value(Param::Release) * rate, 1.0f);
}

}  // namespace tonvel_instruments::patch
